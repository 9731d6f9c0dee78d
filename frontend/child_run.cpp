#include "frontend/child_run.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace kelvaro::frontend {

ChildRun::ChildRun(QString program, QString argument, QString stderrLog, QObject* parent)
    : QObject(parent), program_(std::move(program)), argument_(std::move(argument)) {
  // a missing log folder sends the child's errors nowhere rather than failing the start
  if (QFileInfo(stderrLog).absoluteDir().exists())
    process_.setStandardErrorFile(stderrLog, QIODevice::Append);
  else
    process_.setStandardErrorFile(QProcess::nullDevice());
  process_.setStandardInputFile(QProcess::nullDevice());
  process_.setWorkingDirectory(QFileInfo(program_).absolutePath());
  connect(&process_, &QProcess::readyReadStandardOutput, this, &ChildRun::readLines);
  connect(&process_, &QProcess::readChannelFinished, this, &ChildRun::finishOutput);
  connect(&process_, &QProcess::finished, this, &ChildRun::finishOutput);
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

void ChildRun::start() { process_.start(program_, {argument_}, QIODevice::ReadOnly); }

void ChildRun::readLines() {
  while (reading_ && process_.canReadLine()) {
    QByteArray line = process_.readLine();
    if (line.endsWith('\n')) line.chop(1);
    auto handler = onLine;
    if (handler) handler(line);
  }
}

void ChildRun::finishOutput() {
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
  auto end = onEnd;
  if (end) end();
}

void ChildRun::stopReading() {
  if (!reading_) return;
  reading_ = false;
  process_.closeReadChannel(QProcess::StandardOutput);
  // the caller's line handler is still on the stack: end after it returns
  QTimer::singleShot(0, this, [this] { finishOutput(); });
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
}

}  // namespace kelvaro::frontend
