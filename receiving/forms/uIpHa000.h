// uIpHa000: the market-choice window TfrmSelectKind, the program's main window,
// and the start-up road behind it (StartSession): connect, compare the server's
// date with the PC's, load the base codes and run the registration form.
#pragma once
#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class QFrame;
class QLabel;
class QToolButton;
class TdmIpHa;
class TfrmIpHa;

// Colours of the version strip, indexed by the version's last number mod 7.
extern const std::array<QColor, 7> VersionStripColors;
// Entry of VersionStripColors for a version text ("3.1.0.12" gives 5).
int VersionStripIndex(const QString& versionText);

// The JPEG bytes of the window's logo (generated at build time).
QByteArray MarketChoiceLogoJpeg();

class TfrmSelectKind : public QWidget {
    Q_OBJECT
public:
    // FormCreate.
    explicit TfrmSelectKind(TdmIpHa& dm, QWidget* parent = nullptr);

    QFrame* Bevel1 = nullptr;
    QToolButton* SpeedButton1 = nullptr; // "채소매장"
    QToolButton* SpeedButton2 = nullptr; // "과일매장"
    QLabel* Image1 = nullptr;
    QLabel* pnlMsg = nullptr;
    QLabel* StaticText1 = nullptr;       // "x"
    QLabel* StaticText2 = nullptr;
    QWidget* Shape1 = nullptr;           // version strip
    QColor stripColour() const { return m_stripColour; }
    // The panel's text, exactly as set.
    const QString& messageText() const { return m_msgText; }

    // Connect, date check, base codes, registration form; returns when the form
    // has closed or the start failed.
    void StartSession();

    // The PC's date "YYYYMMDD" (replaceable so that a date mismatch can be tested).
    std::function<QString()> pcDate;
    // Runs the registration form modally (tests replace it to close the form).
    std::function<void(TfrmIpHa&)> runRegistration;

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void StaticText1Click();

signals:
    // The start-up road has ended (either way): the program ends.
    void applicationEndRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override; // FormKeyDown
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseMarket(quint16 placeNo, const QString& placeCode);
    void showMessagePanel(const QColor& background, const QColor& text, const QString& message);

    TdmIpHa& m_dm;
    QColor m_stripColour;
    QString m_msgText;
};

// The market-choice window of the run.
extern TfrmSelectKind* frmSelectKind;
