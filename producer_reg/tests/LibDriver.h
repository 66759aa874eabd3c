// Test support for VLN008.so: the library loaded by absolute path from the
// build's output folder, gp.ini beside the test program pointing at the
// test's database, and a script that drives the modal windows the entries
// open (the entries return only when their window has closed).
#pragma once
#include "ProducerFixture.h"

#include "platform/testing/Widgets.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QUrl>

#include <functional>
#include <vector>

// Records the files the library hands to the desktop instead of opening them.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls();
    ~OpenedUrls() override;
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// One step of a script: done when it returns true; called again on the next
// turn of the event loop while it returns false.
using Step = std::function<bool()>;

class ModalScript {
public:
    explicit ModalScript(std::vector<Step> steps) : m_steps(std::move(steps)) {}
    // Runs call() (an entry) while the steps drive its windows. A script that
    // gets stuck closes every modal window and fails the test.
    void run(const std::function<void()>& call);
    bool finished() const { return m_next == m_steps.size(); }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
};

// Common steps.
QWidget* activeModal();
// Object name of the focused control ("<no focus>").
QString focusName();
template <typename T = QWidget>
T* child(const char* name)
{
    return vln::testing::findNamed<T>(activeModal(), name);
}
// Waits for a window with that object name to be the active modal window.
Step waitFor(const char* windowName);
// Waits for a message box, records its caption and text, presses the button.
Step answerBox(QString* caption, QString* text, QMessageBox::StandardButton button = QMessageBox::Ok);
Step expectBox(const QString& text, QMessageBox::StandardButton button = QMessageBox::Ok);
// Gives a control the focus, then types the text into it (keys go through
// the application, so the window's key handling sees them).
using vln::testing::typeText;
Step typeInto(const char* name, const QString& text);
Step key(const char* name, Qt::Key k);
Step act(std::function<void()> f);
// "일괄등록" and the workbook chosen in its file dialog.
std::vector<Step> chooseWorkbook(const QString& path);

class ProducerLibTest : public ProducerDbTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // vbVLN008 through a fresh dlopen; the answer copied before the unloading.
    QByteArray callVbVLN008(const char* shipCd, const char* shipNm, std::vector<Step> steps);
    void callShowModal(std::vector<Step> steps);
    void writeIni(const QString& connectionString);
    static QString libraryPath();
    QString m_iniBackup;
};
