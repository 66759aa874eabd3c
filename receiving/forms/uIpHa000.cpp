#include "receiving/forms/uIpHa000.h"

#include "common/GpLib.h"
#include "db/DbError.h"
#include "platform/Dialogs.h"
#include "platform/HostPaths.h"
#include "platform/IniFile.h"
#include "receiving/forms/JpegImage.h"
#include "receiving/forms/uConnEdit.h"
#include "receiving/forms/uIpHa001.h"
#include "receiving/datamodule/udmIpHa.h"
#include "platform/Utf8.h"

#include <QApplication>
#include <QDate>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QToolButton>
#include <memory>

TfrmSelectKind* frmSelectKind = nullptr;

const std::array<QColor, 7> VersionStripColors{
    QColor(255, 0, 0),   // red
    QColor(255, 127, 0), // orange
    QColor(255, 255, 0), // yellow
    QColor(0, 128, 0),   // green
    QColor(0, 0, 255),   // blue
    QColor(0, 0, 128),   // navy
    QColor(128, 0, 255), // violet
};

namespace {

using vln::u;

// The strip with rounded corners along the bottom edge.
class StripShape : public QWidget {
public:
    using QWidget::QWidget;
    QColor colour;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(rect()), 3, 3);
    }
};

// The PC's date and time settings: here a command from gp.ini
// (section DATESETTING, key COMMAND), started without waiting; none by default.
void StartDateSettings(const QString& iniPath)
{
    const QString command = vln::IniFile(iniPath).readString(QStringLiteral("DATESETTING"), QStringLiteral("COMMAND"));
    QStringList args = QProcess::splitCommand(command);
    if (args.isEmpty())
        return;
    const QString program = args.takeFirst();
    QProcess::startDetached(program, args);
}

} // namespace

int VersionStripIndex(const QString& versionText)
{
    const qsizetype dot = versionText.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return 6;
    const QString last = versionText.mid(dot + 1);
    bool ok = false;
    int n = last.toInt(&ok);
    if (!ok || last.trimmed() != last)
        n = 6;
    const int r = n % 7; // negative numbers give a negative remainder
    return (r < 0 || r > 6) ? 6 : r;
}

// ---------------------------------------------------------------------------

TfrmSelectKind::TfrmSelectKind(TdmIpHa& dm, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_dm(dm)
{
    setObjectName(QStringLiteral("frmSelectKind"));
    setWindowTitle(u("입하내역등록"));
    setFixedSize(592, 292);
    // Centred on the screen before the window exists: a frameless window moved
    // only once it is being shown may be placed by the window manager before
    // the toolkit learns where it stands, and the boxes and dialogs it owns,
    // centred over where the toolkit thinks it is, then open at the screen's
    // corner.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    QFont f(u("굴림체"));
    f.setPixelSize(12);
    setFont(f);

    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(0, 0, 592, 292);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(106, 20, 380, 98);
    const QImage logo = DecodeJpeg(MarketChoiceLogoJpeg());
    if (!logo.isNull())
        Image1->setPixmap(QPixmap::fromImage(logo));

    auto speedButton = [&](QToolButton*& b, const char* name, const char* caption, const QColor& colour, int x) {
        b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(u(caption));
        b->setGeometry(x, 128, 200, 100);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
        QFont bf(u("굴림체"));
        bf.setPixelSize(29);
        bf.setBold(true);
        bf.setUnderline(true);
        b->setFont(bf);
        b->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(colour.name()));
    };
    speedButton(SpeedButton1, "SpeedButton1", "채소매장", QColor(0, 128, 0), 60);
    speedButton(SpeedButton2, "SpeedButton2", "과일매장", QColor(128, 0, 128), 332);

    pnlMsg = new QLabel(this);
    pnlMsg->setObjectName(QStringLiteral("pnlMsg"));
    pnlMsg->setGeometry(92, 236, 408, 23);
    pnlMsg->setFrameShape(QFrame::Panel);
    pnlMsg->setFrameShadow(QFrame::Sunken);
    pnlMsg->setAlignment(Qt::AlignCenter);
    pnlMsg->setAutoFillBackground(true);
    QFont mf(u("굴림체"));
    mf.setPixelSize(12);
    pnlMsg->setFont(mf);
    pnlMsg->hide();

    StaticText1 = new QLabel(QStringLiteral("x"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(570, 2, 18, 18);
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    StaticText1->setCursor(Qt::PointingHandCursor);
    StaticText1->installEventFilter(this);

    StaticText2 = new QLabel(u("벨란농산 입하 프로그램 Ver 3.1"), this);
    StaticText2->setObjectName(QStringLiteral("StaticText2"));
    StaticText2->setGeometry(284, 264, 300, 16);
    StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* strip = new StripShape(this);
    strip->setObjectName(QStringLiteral("Shape1"));
    strip->setGeometry(4, 283, 584, 7);
    Shape1 = strip;

    // FormCreate: the default market, then the strip coloured by the version.
    m_dm.PlaceNo = 2;
    m_dm.PlaceCode = QStringLiteral("2");
    m_stripColour = VersionStripColors[size_t(VersionStripIndex(GetFileVersionText(vln::hostProgramPath())))];
    strip->colour = m_stripColour;

    pcDate = [this] {
        QString d;
        m_dm.GetWorkDate(true, d);
        return d;
    };
    runRegistration = [](TfrmIpHa& form) { form.exec(); };

    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmSelectKind::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmSelectKind::SpeedButton2Click);
}

bool TfrmSelectKind::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StaticText1 && event->type() == QEvent::MouseButtonRelease) {
        StaticText1Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmSelectKind::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (pnlMsg->isHidden()) // not while the start-up works
            close();
    } else if (event->key() == Qt::Key_F12 && (event->modifiers() & Qt::AltModifier)) {
        m_dm.EditConnection(m_dm.ConnStr, connectionEditor(), this);
    }
}

void TfrmSelectKind::StaticText1Click()
{
    close();
}

void TfrmSelectKind::SpeedButton1Click()
{
    chooseMarket(2, QStringLiteral("2"));
}

void TfrmSelectKind::SpeedButton2Click()
{
    chooseMarket(1, QStringLiteral("1"));
}

void TfrmSelectKind::chooseMarket(quint16 placeNo, const QString& placeCode)
{
    m_dm.PlaceNo = placeNo;
    m_dm.PlaceCode = placeCode;
    try {
        StartSession();
    } catch (const std::exception& e) {
        // A database failure on the way: the standard error box; the window
        // stays open and its "x" ends the program.
        vln::showMessage(QGuiApplication::applicationDisplayName(), vln::MsgIcon::Error, vln::db::errorText(e),
                         this);
        return;
    }
    close();
    emit applicationEndRequested();
}

void TfrmSelectKind::showMessagePanel(const QColor& background, const QColor& text, const QString& message)
{
    m_msgText = message;
    QPalette pal = pnlMsg->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    pnlMsg->setPalette(pal);
    pnlMsg->setText(vln::displayText(message));
    pnlMsg->show();
}

void TfrmSelectKind::StartSession()
{
    // 1. Connecting.
    showMessagePanel(QColor(255, 128, 64), Qt::white, u("데이타베이스 서버에 접속 중... 잠시만 기다려 주십시오."));
    QCoreApplication::processEvents();

    // 2. A failed connection has shown its own box; then ours, and the end.
    if (!m_dm.ConnectDatabase(m_dm.ConnStr)) {
        showMessagePanel(Qt::red, pnlMsg->palette().color(QPalette::WindowText), u("데이타베이스 서버 접속 오류 !!!"));
        vln::showMessage(u("입하내역등록"), vln::MsgIcon::Error, m_msgText, this);
        return;
    }

    // 3.-4. The work date: the server's, or the PC's when the clerk goes on
    // after a mismatch.
    QString serverDate;
    m_dm.GetWorkDate(false, serverDate);
    m_dm.WorkDate = serverDate;
    if (serverDate != pcDate()) {
        StartDateSettings(m_dm.iniPath());
        const int answer = vln::messageBox(
            vln::MsgRequest{u("날짜오류"), vln::MsgIcon::Warning, vln::MsgYes | vln::MsgNo, vln::MsgYes,
                            u("컴퓨터의 날짜를 ") + FormatDateDigitsDash(serverDate) + u("로 설정하시오.\r계속하시겠습니까?")},
            this);
        if (answer != vln::MsgYes) {
            vln::showMessage(u("오류"), vln::MsgIcon::Error, u("프로그램을 종료합니다."));
            return;
        }
        m_dm.WorkDate = pcDate(); // the clerk may just have set the PC's clock
    }

    // 5.-6. Base codes; a cache that fails has shown its own box.
    showMessagePanel(QColor(192, 255, 192), Qt::blue, u("기초코드 데이타 로딩 중... 잠시만 기다려 주십시오."));
    QCoreApplication::processEvents();
    m_dm.LoadBaseCodes();

    // 7.-9. The registration form, modally; freed when it closes.
    pnlMsg->hide();
    hide();
    auto form = std::make_unique<TfrmIpHa>(m_dm); // no owner; frees itself from frmIpHa
    frmIpHa = form.get();
    // The item-history window is created here, after the form, and freed
    // before it, once it exists.
    runRegistration(*form);
}
