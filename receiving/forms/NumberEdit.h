// An edit for one kind of number (SheetNumbers): the grid's number cells and the
// item-input panel's weight, quantity and fees. It takes only what its kind
// holds; a refused key is told to the clerk (a beep and a note under the
// field), and the digits typed after a refused point are refused with it, so
// that "2.5" never becomes 25. A pasted number is taken whole or not at all.
#pragma once
#include "receiving/sheet/PastedNumber.h"
#include "receiving/sheet/SheetNumbers.h"

#include <QLineEdit>

#include <functional>
#include <optional>

class QKeyEvent;

// Tells the clerk that the key just typed was not taken: a beep and the text
// shown under the field for a moment. Within text arriving other than by keys
// (TypeInArrivingText) only the first refusal is told, once, when it has been typed in.
void NoticeRefusedKey(QWidget* field, const QString& why);
// Every notice as it is given to the clerk (the tests count them); empty: none.
void WatchNotices(std::function<void(QWidget* field, const QString& why)> watch);
// What the clerk is told when the character typed does not fit the kind.
QString RefusalText(const TNumberKind& k, QChar refused);
// What the clerk is told when a number field refuses a text of several cells.
QString OneCellRefusalText();
// What the clerk is told when a number field refuses a text whose sign would
// stand among digits.
QString MisplacedSignText();
// What the clerk is told when a number field refuses a pasted text: the one
// notice of the paste (PasteNumber), naming what the field holds.
QString PasteRefusalText(const TPasteTarget& target, TPasteRefusal why);

// A field that holds one number: text arriving at it is a pasted number,
// taken whole or refused whole (PasteNumber), never typed in key by key.
class TNumberField {
public:
    virtual ~TNumberField() = default;
    // False while the field is a plain edit.
    virtual bool holdsNumber() const { return true; }
    // How the field holds its number, for a paste.
    virtual TPasteTarget pasteTarget() const = 0;
};

// Keeps the refused point of a field that takes no decimals: the digits typed
// right after it belong to it and are refused too, until any other key.
class TPointRefusal {
public:
    // True when the key is refused (the caller then drops it).
    bool refuses(const QKeyEvent* e, bool takesPoint);
    void reset() { m_active = false; }

private:
    bool m_active = false;
};

// Limits a text field to the bytes its column holds in code page 949 (a
// Hangul syllable counts 2): typing beyond is refused and told to the clerk.
void LimitCp949Bytes(QLineEdit* e, int bytes);

// The font that shows the whole text in room pixels: the font itself, made
// smaller pixel by pixel where the text would not fit, down to `smallest` pixels.
QFont FittedFont(QFont font, const QString& text, int room, int smallest);

// Text that reaches the field other than by its keys (a paste by key or by its
// menu, the middle button's selection, a drop, an input method's commit).
// A number field (TNumberField) takes it as one pasted number, whole or not at
// all (PasteNumber): the cell, trimmed of blanks and line breaks, replaces the
// selection, and only a number the field holds is taken; anything else leaves
// the field as it was, with one notice. Any other field has it typed in, a
// character at a time, through the field's own key handling: the field takes
// or refuses it exactly as it does typed keys, and control characters (a
// pasted line break, a tab) are dropped, as a single-line field holds none.
// Typing in stops once the field can take nothing more: at the first key it
// refuses while it is full (its maximum length, its bytes of code page 949),
// and after kMostArrivingKeys keys (no field of the form holds a tenth of
// that). Of the keys refused on the way the clerk is told once.
void TypeInArrivingText(QLineEdit* e);
inline constexpr int kMostArrivingKeys = 256;

// A line edit that shows its whole text: where the text would not fit, in a
// smaller font (FittedFont), and where even that is too wide, in a tooltip.
// The size it asks of its layout stays that of its own font.
class TFittingEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TFittingEdit(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    int room() const;
    void fitText();
    QFont m_naturalFont;
    QSize m_naturalHint, m_naturalMinimum;
    bool m_fitting = false;
};

class TNumberEdit : public QLineEdit, public TNumberField {
    Q_OBJECT
public:
    explicit TNumberEdit(const TNumberKind& kind, QWidget* parent = nullptr);
    const TNumberKind& kind() const { return m_kind; }
    TPasteTarget pasteTarget() const override { return TPasteTarget::typed(m_kind); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    TNumberKind m_kind;
    TPointRefusal m_point;
};
