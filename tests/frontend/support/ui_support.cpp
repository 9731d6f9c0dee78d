/*
 * Support for the page tests: each test runs the program in its own temporary copy of the asset
 * folder, with fake dialogs and a fake desktop that record what the program asks of them. Helpers
 * settle the event queue after every click or key, so tests read the store and widgets only after
 * the page has reacted. External programs are stood in by shell scripts that save their first
 * argument beside themselves for fakeArgument to read. ReadOnlyFolder locks a folder for the
 * write-failure tests and unlocks it when destroyed, and the contrast helpers compute a colour
 * contrast ratio.
 */
#include "support/ui_support.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include <QImage>
#include <QLabel>
#include <QLineEdit>

// The page tests link the program's libraries built with their assertions on
// (frontend_ui_checked), whose compile options reach every file of a test program.
#ifdef NDEBUG
#error "a page test program must link frontend_ui_checked, with assertions on"
#endif

namespace kelvaro::uitest {

namespace fs = std::filesystem;

// mkdtemp fills in the XXXXXX of the template in place, so the string must be writable. Logs,
// kconfigs.txt and KelvaroWorking* entries are skipped, so every test starts without preferences,
// logs or working folders. Symlinks are copied as links.
TempHome::TempHome() {
  std::string tmpl = (fs::temp_directory_path() / "kelvaro-ui-XXXXXX").string();
  path_ = ::mkdtemp(tmpl.data());
  for (const auto& e : fs::directory_iterator(KELVARO_TEST_ASSET_DIR)) {
    std::string name = e.path().filename().string();
    if (name == "Logs" || name == "kconfigs.txt" || name.rfind("KelvaroWorking", 0) == 0) continue;
    fs::copy(e.path(), path_ / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
}

// The error_code overload keeps a failed removal from throwing out of a destructor.
TempHome::~TempHome() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

namespace {

// O_EXCL makes the open fail rather than reuse a probe that is already there. The probe is
// unlinked at once, so a successful test leaves the folder's listing unchanged.
bool canCreateIn(const fs::path& folder) {
  fs::path probe = folder / ".kelvaro-probe";
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

// Reads the inode flags and writes them back with only the immutable bit changed. It returns false
// if the folder cannot be opened or either ioctl fails.
bool setImmutable(const fs::path& folder, bool on) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

}  // namespace

// Removing the write bits does not stop a process that can still create files, for example one run
// as the superuser. Only then is the immutable flag tried. locked_ records whether creation fails
// at the end, whichever way was used.
ReadOnlyFolder::ReadOnlyFolder(fs::path folder) : folder_(std::move(folder)) {
  fs::permissions(folder_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  if (canCreateIn(folder_)) immutable_ = setImmutable(folder_, true);
  locked_ = !canCreateIn(folder_);
}

// The immutable flag is cleared only if this object set it. Only the owner's write bit is
// restored, which is enough for TempHome to remove the folder.
ReadOnlyFolder::~ReadOnlyFolder() {
  if (immutable_) setImmutable(folder_, false);
  fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
}

// Answers are given in the order they were queued, and once the queue is empty every dialog gets
// an empty string.
QString FakeDialogs::nextAnswer() {
  if (answers.empty()) return {};
  QString a = answers.front();
  answers.pop_front();
  return a;
}

QString FakeDialogs::openFile(QWidget*, const QString& title, const QString& filter) {
  titles << title;
  filters << filter;
  return nextAnswer();
}

QString FakeDialogs::saveFile(QWidget*, const QString& title, const QString& suggestedName, const QString& filter,
                              const QString&) {
  titles << title;
  filters << filter;
  suggestions << suggestedName;
  return nextAnswer();
}

// Raw pointers to the fakes are kept before loadProgram takes ownership, so tests can read them
// afterwards. A start that fails ends the whole test program.
Started startProgram(const fs::path& home, bool show) {
  Started s;
  auto dialogs = std::make_unique<FakeDialogs>();
  auto desktop = std::make_unique<FakeDesktop>();
  s.dialogs = dialogs.get();
  s.desktop = desktop.get();
  std::string error;
  s.program = loadProgram(home, std::move(dialogs), std::move(desktop), error);
  if (!s.program) qFatal("the program does not start: %s", error.c_str());
  if (show) showProgram(*s.program);
  settle();
  return s;
}

// processEvents does not deliver deferred deletes, so they are sent explicitly. Three rounds also
// run events posted by handlers that ran in an earlier round.
void settle() {
  for (int k = 0; k < 3; ++k) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
}

void click(App& app, const QString& name) {
  auto* b = find<QAbstractButton>(app, name);
  if (!b) qFatal("no button %s", qPrintable(name));
  QTest::mouseClick(b, Qt::LeftButton);
  settle();
}

// The key goes to the focused widget, so that a text field and the window's bindings both see it.
// The root widget receives it when nothing has focus.
void key(App& app, Qt::Key k) {
  QWidget* target = QApplication::focusWidget();
  if (!target) target = app.root();
  QTest::keyClick(target, k, Qt::NoModifier);
  settle();
}

void typeChar(App& app, char c) {
  QWidget* target = QApplication::focusWidget();
  if (!target) target = app.root();
  QTest::keyClick(target, c);
  settle();
}

QStringList shownTexts(App& app) {
  QStringList out;
  for (auto* l : app.root()->findChildren<QLabel*>())
    if (l->isVisible() && !l->text().isEmpty()) out << l->text();
  for (auto* b : app.root()->findChildren<QAbstractButton*>())
    if (b->isVisible() && !b->text().isEmpty()) out << b->text();
  return out;
}

// The script writes its first argument, without a newline, to <name>.argument beside itself and
// then runs the given commands, which can use $here. The old file is removed before the new one is
// written, and the owner gets full permissions so the script can run.
void fakeProgram(const fs::path& home, const std::string& name, const std::string& commands) {
  fs::path program = home / name;
  fs::remove(program);
  std::ofstream out(program);
  out << "#!/bin/sh\nhere=$(dirname \"$0\")\nprintf '%s' \"$1\" > \"$here/" << name << ".argument\"\n"
      << commands << "\n";
  out.close();
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

fs::path redPicture(const fs::path& folder, const char* name) {
  fs::create_directories(folder);
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(QColor(180, 0, 0));
  fs::path p = folder / name;
  image.save(QString::fromStdString(p.string()), "PNG");
  return p;
}

std::string fakeArgument(const fs::path& home, const std::string& name) {
  return readFile(home / (name + ".argument"));
}

namespace {

// Relative luminance of a colour in sRGB: each channel is made linear, then weighted by 0.2126,
// 0.7152 and 0.0722.
double luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

// The ratio runs from 1 to 21 whichever colour is passed first. For example, white (1) on black
// (0) gives 1.05 / 0.05 = 21.
double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Compares the colours the label's palette gives for its own foreground and background roles.
double contrastRatio(const QLabel* label) {
  const QPalette& p = label->palette();
  return contrastRatio(p.color(label->foregroundRole()), p.color(label->backgroundRole()));
}

}  // namespace kelvaro::uitest
