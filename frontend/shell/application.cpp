/*
 * Catches exceptions escaping event delivery and hands each to the installed handler; failures
 * during that handler, or without one, are printed on standard error.
 */
#include "frontend/shell/application.h"

#include <cstdio>

#include "frontend/core/logs.h"

namespace kelvaro::frontend {

KelvaroApplication::KelvaroApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KelvaroApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    handle(std::current_exception());
    // The event counts as unhandled.
    return false;
  }
}

void KelvaroApplication::handle(std::exception_ptr failure) {
  // a failure while the last one is handled is only printed: the handler does not run twice
  if (!handling_ && handler_) {
    // Set first, so a failure the handler itself raises through notify is printed, not handled
    // again.
    handling_ = true;
    try {
      handler_(failure);
      handling_ = false;
      return;
    } catch (...) {
      // A throwing handler falls through to print the original failure.
      handling_ = false;
    }
  }
  std::fprintf(stderr, "Kelvaro: %s", failureTrace(failure).c_str());
}

void KelvaroApplication::setFailureHandler(const void* owner, std::function<void(std::exception_ptr)> handler) {
  owner_ = owner;
  handler_ = std::move(handler);
}

void KelvaroApplication::clearFailureHandler(const void* owner) {
  // Another owner's handler stays.
  if (owner_ != owner) return;
  owner_ = nullptr;
  handler_ = nullptr;
}

KelvaroApplication* kelvaroApplication() { return qobject_cast<KelvaroApplication*>(QCoreApplication::instance()); }

}  // namespace kelvaro::frontend
