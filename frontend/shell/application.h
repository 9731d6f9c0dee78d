#pragma once
// The desktop program's application object: the last resort for a failure that reaches the event
// loop. Such a failure goes to the handler the window installs (the fatal page and the log), so
// the program never aborts; without a handler it is printed on standard error.
#include <exception>
#include <functional>

#include <QApplication>

namespace kelvaro::frontend {

class KelvaroApplication : public QApplication {
  Q_OBJECT
 public:
  KelvaroApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

  // the running program's handler; `owner` identifies it, so that only the owner removes it
  void setFailureHandler(const void* owner, std::function<void(std::exception_ptr)> handler);
  void clearFailureHandler(const void* owner);

 private:
  void handle(std::exception_ptr failure);

  const void* owner_ = nullptr;
  std::function<void(std::exception_ptr)> handler_;
  bool handling_ = false;
};

// The application object when it is a KelvaroApplication (nullptr otherwise).
KelvaroApplication* kelvaroApplication();

}  // namespace kelvaro::frontend
