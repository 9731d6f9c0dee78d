#pragma once
// What the page tests share: a private copy of the build's asset folder as the program's home,
// scripted file dialogs, a recording desktop, the program started on it, and widget lookups.
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QLabel>
#include <QStringList>
#include <QTest>

#include "frontend/pages.h"
#include "frontend/program.h"
#include "support/files.h"

namespace kelvaro::uitest {

using namespace kelvaro::frontend;
using kelvaro::testing::readFile;
using kelvaro::testing::textLines;
using kelvaro::testing::writeFile;

// A fresh folder holding a copy of the build's asset folder (without logs or preferences).
class TempHome {
 public:
  TempHome();
  ~TempHome();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Makes a folder read-only while it lives: its permissions, and for a user whom permissions do
// not stop (root) the file system's immutable flag. locked() tells whether creating a file in it
// now fails.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::filesystem::path folder);
  ~ReadOnlyFolder();
  bool locked() const { return locked_; }

 private:
  std::filesystem::path folder_;
  bool immutable_ = false;
  bool locked_ = false;
};

// Answers the file dialogs from a script; records what was asked.
class FakeDialogs : public Dialogs {
 public:
  std::deque<QString> answers;  // one per dialog; an empty text cancels
  QStringList titles, filters, suggestions;
  QString openFile(QWidget*, const QString& title, const QString& filter) override;
  QString saveFile(QWidget*, const QString& title, const QString& suggestedName, const QString& filter,
                   const QString& defaultSuffix) override;
  // the message boxes shown, "title: text"; shared, so that a start that fails and drops its
  // dialogs still tells the test
  std::shared_ptr<QStringList> messages = std::make_shared<QStringList>();
  void message(QWidget*, const QString& title, const QString& text) override { *messages << title + ": " + text; }

 private:
  QString nextAnswer();
};

class FakeDesktop : public Desktop {
 public:
  QStringList folders, urls;
  void openFolder(const QString& path) override { folders << path; }
  void openUrl(const QString& url) override { urls << url; }
};

// Replaces a console program of the home folder (KelvaroCore, KelvaroEstimator) by a script that
// records its one argument in "<name>.argument", runs the shell commands given (printing lines,
// sleeping, making files) and ends.
void fakeProgram(const std::filesystem::path& home, const std::string& name, const std::string& commands);
// The argument the fake program was last started with ("" when it never ran).
std::string fakeArgument(const std::filesystem::path& home, const std::string& name);

// A picture of 40 x 30 red pixels written as PNG in the folder (made when missing) under that name.
std::filesystem::path redPicture(const std::filesystem::path& folder, const char* name);

// The program started on a home folder, shown with its start page.
struct Started {
  std::unique_ptr<Program> program;
  FakeDialogs* dialogs = nullptr;
  FakeDesktop* desktop = nullptr;
  App& app() const { return *program->app; }
  Store& store() const { return program->state->store; }
};
Started startProgram(const std::filesystem::path& home, bool show = true);

// The widget of that object name in the window (nullptr when there is none).
template <class T = QWidget>
T* find(App& app, const QString& name) {
  return app.root()->findChild<T*>(name);
}
// Clicks the button of that name and lets the page change.
void click(App& app, const QString& name);
// Types a key into the focused widget (or the window).
void key(App& app, Qt::Key k);
void typeChar(App& app, char c);
// Lets deleted widgets go and events run.
void settle();
// Every text of the labels and buttons shown in the window.
QStringList shownTexts(App& app);

// The contrast of two colours by the WCAG formula: (L1 + 0.05) / (L2 + 0.05), L the relative
// luminance of the lighter and the darker one; 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);
// That of a label's text on its background.
double contrastRatio(const QLabel* label);

}  // namespace kelvaro::uitest
