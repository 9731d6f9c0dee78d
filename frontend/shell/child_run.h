#pragma once
// One run of a console child program (the estimator or the engine) from the asset folder: one
// argument as argv (no shell), standard output read line by line as it arrives, on the window's
// one thread. Standard error is read too: appended to the interface log as it comes, and its last
// lines kept, so that a program that ends with a message can have it shown.
#include <functional>
#include <string>

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QString>

namespace kelvaro::frontend {

// How a child's output ended.
struct ChildEnd {
  enum class How {
    stoppedReading,  // the owner stopped reading (it had what it wanted); the program may still run
    exited,          // the program ended by itself with `exitCode`
    crashed,         // the program was ended by a signal
  };
  How how = How::stoppedReading;
  int exitCode = 0;
  std::string errorTail;  // the end of what it wrote on standard error (at most a few KiB)

  bool failedWithCode() const { return how == How::exited && exitCode != 0; }
};

class ChildRun : public QObject {
  Q_OBJECT
 public:
  ChildRun(QString program, QString argument, QString stderrLog, QObject* parent = nullptr);
  ~ChildRun() override;

  // each line of standard output, without its line break
  std::function<void(const QByteArray& line)> onLine;
  // the output has ended: reading was stopped, or the program has ended (its exit status known);
  // called once
  std::function<void(const ChildEnd& end)> onEnd;
  // the program could not be started; called instead of onEnd
  std::function<void(const QString& reason)> onStartFailure;

  void start();
  bool running() const { return process_.state() != QProcess::NotRunning; }
  // reads no further line: the pipe is closed and onEnd follows
  void stopReading();
  // ends the program
  void stop();
  // the owner is done with the run: the object goes once the program has ended (what it still
  // writes on standard error goes on into the log)
  void release();

 private:
  void readLines();
  void readErrors();
  void finishOutput(ChildEnd::How how);

  QProcess process_;
  QString program_, argument_;
  QFile log_;
  std::string errorTail_;
  bool reading_ = true;
  bool ended_ = false;
  bool started_ = false;
};

}  // namespace kelvaro::frontend
