#include "receiving/forms/NumberEdit.h"

#include "platform/Cp949.h"
#include "platform/Utf8.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>
#include <QValidator>

namespace {

using vln::u;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The characters a key types ("" for keys that type none, shortcuts included).
QString typed(const QKeyEvent* e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const QString t = e->text();
    return t.size() == 1 && t.at(0).isPrint() ? t : QString();
}

class KindValidator : public QValidator {
public:
    KindValidator(const TNumberKind& k, QObject* parent) : QValidator(parent), m_kind(k) {}
    State validate(QString& input, int&) const override
    {
        if (ParseNumber(m_kind, input))
            return Acceptable;
        return CanBecomeNumber(m_kind, input) ? Intermediate : Invalid;
    }

private:
    TNumberKind m_kind;
};

// At most n bytes of code page 949.
class BytesValidator : public QValidator {
public:
    BytesValidator(int bytes, QLineEdit* field) : QValidator(field), m_bytes(bytes), m_field(field) {}
    State validate(QString& input, int&) const override
    {
        if (vln::toCp949(input).size() <= m_bytes)
            return Acceptable;
        NoticeRefusedKey(m_field, u("%1 바이트(한글 %2자)까지 입력할 수 있습니다.").arg(m_bytes).arg(m_bytes / 2));
        return Invalid;
    }
    bool full(const QString& text) const { return vln::cp949Length(text) >= m_bytes; }

private:
    int m_bytes;
    QLineEdit* m_field;
};

std::function<void(QWidget*, const QString&)>& noticeWatch()
{
    static std::function<void(QWidget*, const QString&)> watch;
    return watch;
}

// The notices of one arriving text: its first refusal is told once, when the
// text has been typed in, and the others not at all (a long paste would beep
// for every key).
class NoticeGate {
public:
    NoticeGate() : m_outer(s_open) { s_open = this; }
    ~NoticeGate()
    {
        s_open = m_outer;
        if (m_refused)
            NoticeRefusedKey(m_field, m_why);
    }
    NoticeGate(const NoticeGate&) = delete;
    NoticeGate& operator=(const NoticeGate&) = delete;

    // True when a gate takes the notice.
    static bool hold(QWidget* field, const QString& why)
    {
        if (!s_open)
            return false;
        if (!s_open->m_refused) {
            s_open->m_refused = true;
            s_open->m_field = field;
            s_open->m_why = why;
        }
        return true;
    }

private:
    static inline NoticeGate* s_open = nullptr;
    NoticeGate* m_outer;
    bool m_refused = false;
    QPointer<QWidget> m_field;
    QString m_why;
};

// A character that a single-line field never holds: one between cells, or an
// invisible format character.
bool isControl(char32_t c)
{
    return SeparatesCells(c) || QChar::category(c) == QChar::Other_Format;
}

// Calls f with each character of the text (a code point) until it returns false.
template <typename F>
void forEachCharacter(QStringView text, F f)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!f(c))
            return;
    }
}

// What a key may change in a field.
struct FieldState {
    QString text;
    int cursor, selectionStart, selectionLength;
    explicit FieldState(const QLineEdit* e)
        : text(e->text()), cursor(e->cursorPosition()), selectionStart(e->selectionStart()),
          selectionLength(e->selectionLength())
    {
    }
    bool operator==(const FieldState&) const = default;
};

const TNumberField* numberField(const QLineEdit* e)
{
    const auto* number = dynamic_cast<const TNumberField*>(e);
    return number && number->holdsNumber() ? number : nullptr;
}

// The field takes no further character at its caret.
bool isFull(const QLineEdit* e)
{
    if (e->hasSelectedText())
        return false;
    if (e->text().size() >= e->maxLength())
        return true;
    const auto* bytes = dynamic_cast<const BytesValidator*>(e->validator());
    return bytes && bytes->full(e->text());
}

// Types one character into the field as its key, through the field's key
// handling (and the handlers watching it); whether the field changed.
bool typeKey(const QPointer<QLineEdit>& field, char32_t c)
{
    const QString ch = QString::fromUcs4(&c, 1);
    // An ASCII character's key is its upper-case code (Qt::Key_A, Qt::Key_5, ...).
    const int key = c < 0x80 ? int(QChar(c).toUpper().unicode()) : int(Qt::Key_unknown);
    const FieldState before(field);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, ch);
    QApplication::sendEvent(field, &press);
    return field && !(FieldState(field) == before);
}

// Takes a pasted number into the field whole, or refuses it whole with one
// notice (PasteNumber); what it replaces is undone as a paste is.
void pasteNumber(QLineEdit* e, const TNumberField& number, const QString& arriving)
{
    const TPasteTarget target = number.pasteTarget();
    const int from = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const int length = e->hasSelectedText() ? int(e->selectedText().size()) : 0;
    const TPastedNumber r = PasteNumber(target, e->text(), from, length, arriving);
    if (r.refusal == TPasteRefusal::Empty)
        return;
    if (!r.taken()) {
        NoticeRefusedKey(e, PasteRefusalText(target, r.refusal));
        return;
    }
    e->selectAll();
    e->insert(r.text);
    e->setCursorPosition(r.cursor);
}

// Types the text into the field, a key per character, as the clerk's keys
// would; up to the first key the full field refuses (TypeInArrivingText). A
// number field takes it as a pasted number instead.
void typeIn(QLineEdit* e, const QString& arriving)
{
    if (const TNumberField* number = numberField(e)) {
        pasteNumber(e, *number, arriving);
        return;
    }
    NoticeGate gate;
    const QPointer<QLineEdit> field(e);
    int sent = 0;
    forEachCharacter(arriving, [&](char32_t c) {
        if (isControl(c))
            return true;
        if (sent++ == kMostArrivingKeys)
            return false;
        return field && (typeKey(field, c) || !isFull(field));
    });
}

// Watches a field for text arriving other than by its keys, and types it in.
class ArrivingText : public QObject {
public:
    explicit ArrivingText(QLineEdit* e) : QObject(e), m_field(e) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        QLineEdit* e = m_field;
        if (e->isReadOnly())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
                return false;
            typeIn(e, QGuiApplication::clipboard()->text());
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton
                || !QGuiApplication::clipboard()->supportsSelection())
                return false;
            e->deselect();
            typeIn(e, QGuiApplication::clipboard()->text(QClipboard::Selection));
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasText())
                return false;
            e->setCursorPosition(e->cursorPositionAt(drop->position().toPoint()));
            typeIn(e, drop->mimeData()->text());
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            QDragLeaveEvent leave; // the drop position's cursor goes, as after the field's own drop
            QCoreApplication::sendEvent(e, &leave);
            return true;
        }
        case QEvent::InputMethod: {
            // The commit is typed in; what the input method is still composing
            // stays its own.
            auto* im = static_cast<QInputMethodEvent*>(event);
            if (im->commitString().isEmpty())
                return false;
            if (im->replacementLength() > 0)
                e->setSelection(e->cursorPosition() + im->replacementStart(), im->replacementLength());
            typeIn(e, im->commitString());
            im->setCommitString(QString());
            return false;
        }
        case QEvent::ContextMenu: {
            // The field's own menu, its Paste typing the clipboard in.
            QMenu* menu = e->createStandardContextMenu();
            for (QAction* a : menu->actions()) {
                if (a->menu()) // inserts Unicode control characters
                    menu->removeAction(a);
                else if (QObject::disconnect(a, &QAction::triggered, e, &QLineEdit::paste)
                         || QObject::disconnect(a, SIGNAL(triggered()), e, SLOT(paste())))
                    QObject::connect(a, &QAction::triggered, e, [e] { typeIn(e, QGuiApplication::clipboard()->text()); });
            }
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        default:
            return false;
        }
    }

private:
    QLineEdit* m_field;
};

} // namespace

void TypeInArrivingText(QLineEdit* e)
{
    e->installEventFilter(new ArrivingText(e));
}

void LimitCp949Bytes(QLineEdit* e, int bytes)
{
    e->setValidator(new BytesValidator(bytes, e));
}

QFont FittedFont(QFont font, const QString& text, int room, int smallest)
{
    int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    while (size > smallest && QFontMetrics(font).horizontalAdvance(text) > room) {
        --size;
        font.setPixelSize(size);
    }
    return font;
}

TFittingEdit::TFittingEdit(QWidget* parent) : QLineEdit(parent), m_naturalFont(font())
{
    connect(this, &QLineEdit::textChanged, this, &TFittingEdit::fitText);
}

QSize TFittingEdit::sizeHint() const
{
    return font() == m_naturalFont || !m_naturalHint.isValid() ? QLineEdit::sizeHint() : m_naturalHint;
}

QSize TFittingEdit::minimumSizeHint() const
{
    return font() == m_naturalFont || !m_naturalMinimum.isValid() ? QLineEdit::minimumSizeHint() : m_naturalMinimum;
}

int TFittingEdit::room() const
{
    return contentsRect().width() - 6; // the edit's own margins
}

bool TFittingEdit::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty() && QFontMetrics(font()).horizontalAdvance(text()) > room()) {
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
        return true;
    }
    return QLineEdit::event(e);
}

void TFittingEdit::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    fitText();
}

void TFittingEdit::changeEvent(QEvent* e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange && !m_fitting) {
        m_naturalFont = font();
        fitText();
    }
}

void TFittingEdit::fitText()
{
    if (m_fitting)
        return;
    const QFont f = FittedFont(m_naturalFont, text(), room(), 8);
    if (f == font())
        return;
    m_fitting = true;
    if (font() == m_naturalFont) {
        m_naturalHint = QLineEdit::sizeHint();
        m_naturalMinimum = QLineEdit::minimumSizeHint();
    }
    setFont(f);
    m_fitting = false;
}

void NoticeRefusedKey(QWidget* field, const QString& why)
{
    if (NoticeGate::hold(field, why))
        return;
    if (noticeWatch())
        noticeWatch()(field, why);
    QApplication::beep();
    if (!field)
        return;
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), why, field, QRect(), 2500);
}

QString RefusalText(const TNumberKind& k, QChar refused)
{
    if (k.decimals == 0 && refused == u'.')
        return u("소수점 이하는 입력할 수 없습니다.");
    if (k.decimals == 0 && !k.sign && k.maxInteger >= 0)
        return u("0 부터 %1 까지의 정수만 입력할 수 있습니다.").arg(FormatNumber(k, QString::number(k.maxInteger)));
    if (k.decimals == 0)
        return u("정수만 입력할 수 있습니다.");
    return u("숫자를 소수점 %1자리까지 입력하십시오.").arg(k.decimals);
}

QString OneCellRefusalText()
{
    return u("셀 하나의 값만 붙여 넣을 수 있습니다.");
}

QString MisplacedSignText()
{
    return u("부호(+, -)는 숫자 앞에만 붙일 수 있습니다.");
}

QString PasteRefusalText(const TPasteTarget& target, TPasteRefusal why)
{
    const TNumberKind& k = target.kind;
    switch (why) {
    case TPasteRefusal::SeveralCells:
        return OneCellRefusalText();
    case TPasteRefusal::MisplacedSign:
        return MisplacedSignText();
    case TPasteRefusal::Negative:
        return RefusalText(k, u'-');
    case TPasteRefusal::Point:
    case TPasteRefusal::Decimals:
        return RefusalText(k, u'.');
    case TPasteRefusal::TooLarge:
        if (k.maxInteger >= 0)
            return RefusalText(k, u'0');
        return k.decimals == 0 ? u("%1자리까지의 숫자만 입력할 수 있습니다.").arg(k.integerDigits)
                               : u("정수 부분은 %1자리까지 입력할 수 있습니다.").arg(k.integerDigits);
    default:
        return RefusalText(k, QChar());
    }
}

void WatchNotices(std::function<void(QWidget*, const QString&)> watch)
{
    noticeWatch() = std::move(watch);
}

bool TPointRefusal::refuses(const QKeyEvent* e, bool takesPoint)
{
    const QString t = typed(e);
    if (!takesPoint && t == u".") {
        m_active = true;
        return true;
    }
    if (m_active && t.size() == 1 && isDigit(t.at(0)))
        return true;
    // Any other key (Backspace, a move, another character) ends the refused decimals.
    if (e->key() != Qt::Key_Shift)
        m_active = false;
    return false;
}

TNumberEdit::TNumberEdit(const TNumberKind& kind, QWidget* parent) : QLineEdit(parent), m_kind(kind)
{
    setValidator(new KindValidator(kind, this));
    TypeInArrivingText(this);
}

void TNumberEdit::keyPressEvent(QKeyEvent* e)
{
    if (m_point.refuses(e, m_kind.decimals > 0)) {
        NoticeRefusedKey(this, RefusalText(m_kind, u'.'));
        e->accept();
        return;
    }
    const QString t = typed(e);
    if (!t.isEmpty() && !isReadOnly()) {
        // The text the key would make: refused when it can no longer become a number of the kind.
        QString after = text();
        const int from = hasSelectedText() ? selectionStart() : cursorPosition();
        const int length = hasSelectedText() ? int(selectedText().size()) : 0;
        after.replace(from, length, t);
        if (!CanBecomeNumber(m_kind, after)) {
            NoticeRefusedKey(this, RefusalText(m_kind, t.at(0)));
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TNumberEdit::focusOutEvent(QFocusEvent* e)
{
    m_point.reset();
    QLineEdit::focusOutEvent(e);
}
