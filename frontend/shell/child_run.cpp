#include "frontend/shell/child_run.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace kelvaro::frontend {

namespace {
// how much of the end of standard error is kept for the owner
constexpr std::size_t errorTailBytes = 4096;
}  // namespace

ChildRun::ChildRun(QString program, QString argument, QString stderrLog, QObject* parent)
    : QObject(parent), program_(std::move(program)), argument_(std::move(argument)) {
  // a missing log folder sends the child's errors nowhere but still keeps their end
  if (QFileInfo(stderrLog).absoluteDir().exists()) log_.setFileName(stderrLog);
  process_.setStandardInputFile(QProcess::nullDevice());
  process_.setWorkingDirectory(QFileInfo(program_).absolutePath());
  connect(&process_, &QProcess::readyReadStandardOutput, this, &ChildRun::readLines);
  connect(&process_, &QProcess::readyReadStandardError, this, &ChildRun::readErrors);
  connect(&process_, &QProcess::finished, this, [this](int, QProcess::ExitStatus status) {
    finishOutput(status == QProcess::CrashExit ? ChildEnd::How::crashed : ChildEnd::How::exited);
  });
  connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart && !started_ && !ended_) {
      ended_ = true;
      // the handler may release this run: it is called from a copy
      auto failure = onStartFailure;
      if (failure) failure(process_.errorString());
    }
  });
  connect(&process_, &QProcess::started, this, [this] { started_ = true; });
}

ChildRun::~ChildRun() { stop(); }

void ChildRun::start() {
  if (!log_.fileName().isEmpty()) log_.open(QIODevice::WriteOnly | QIODevice::Append);
  process_.start(program_, {argument_}, QIODevice::ReadOnly);
}

void ChildRun::readLines() {
  while (reading_ && process_.canReadLine()) {
    QByteArray line = process_.readLine();
    if (line.endsWith('\n')) line.chop(1);
    auto handler = onLine;
    if (handler) handler(line);
  }
}

void ChildRun::readErrors() {
  QByteArray bytes = process_.readAllStandardError();
  if (bytes.isEmpty()) return;
  if (log_.isOpen()) {
    log_.write(bytes);
    log_.flush();
  }
  errorTail_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (errorTail_.size() > errorTailBytes) errorTail_.erase(0, errorTail_.size() - errorTailBytes);
}

void ChildRun::finishOutput(ChildEnd::How how) {
  readErrors();
  if (ended_) return;
  if (reading_) {
    readLines();
    // a last line without a line break
    QByteArray rest = process_.readAllStandardOutput();
    auto handler = onLine;
    if (reading_ && !rest.isEmpty() && handler) handler(rest);
  }
  if (ended_) return;
  ended_ = true;
  reading_ = false;
  ChildEnd end;
  end.how = how;
  if (how == ChildEnd::How::exited) end.exitCode = process_.exitCode();
  end.errorTail = errorTail_;
  auto handler = onEnd;
  if (handler) handler(end);
}

void ChildRun::stopReading() {
  if (!reading_) return;
  reading_ = false;
  process_.closeReadChannel(QProcess::StandardOutput);
  // the caller's line handler is still on the stack: end after it returns
  QTimer::singleShot(0, this, [this] { finishOutput(ChildEnd::How::stoppedReading); });
}

void ChildRun::release() {
  onLine = nullptr;
  onEnd = nullptr;
  onStartFailure = nullptr;
  if (process_.state() == QProcess::NotRunning) deleteLater();
  else connect(&process_, &QProcess::finished, this, &QObject::deleteLater);
}

void ChildRun::stop() {
  // a stopped run reports nothing more
  reading_ = false;
  ended_ = true;
  onLine = nullptr;
  onEnd = nullptr;
  onStartFailure = nullptr;
  process_.disconnect(this);
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(2000);
  }
  log_.close();
}

}  // namespace kelvaro::frontend
