#pragma once
// One run of a console child program (the estimator or the engine) from the asset folder: one
// argument as argv (no shell), standard error appended to the interface log, standard output read
// line by line as it arrives, on the window's one thread.
#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <functional>

namespace kelvaro::frontend {

class ChildRun : public QObject {
  Q_OBJECT
 public:
  ChildRun(QString program, QString argument, QString stderrLog, QObject* parent = nullptr);
  ~ChildRun() override;

  // each line of standard output, without its line break
  std::function<void(const QByteArray& line)> onLine;
  // the output has ended (or reading was stopped); called once
  std::function<void()> onEnd;
  // the program could not be started; called instead of onEnd
  std::function<void(const QString& reason)> onStartFailure;

  void start();
  bool running() const { return process_.state() != QProcess::NotRunning; }
  // reads no further line: the pipe is closed and onEnd follows
  void stopReading();
  // ends the program
  void stop();
  // the owner is done with the run: the object goes once the program has ended
  void release();

 private:
  void readLines();
  void finishOutput();

  QProcess process_;
  QString program_, argument_;
  bool reading_ = true;
  bool ended_ = false;
  bool started_ = false;
};

}  // namespace kelvaro::frontend
