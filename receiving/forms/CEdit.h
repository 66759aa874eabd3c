// Currency edit: a single-line edit for numbers and amounts. The text is kept
// right-aligned and formatted as a number ("0" or "#,0", followed by n
// decimals); digits are edited in place, '+' and '-' set the sign, and the
// number is offered as Value. Numbers are formatted by the form's one rule
// (SheetNumbers): half-up on the decimal digits. A point typed into a field
// without decimals is refused with a note to the clerk, and so are the digits
// typed after it: the number never changes its magnitude. Text that arrives
// otherwise (a paste, a drop, an input method) is one pasted number, taken
// whole or refused whole (TypeInArrivingText, PasteNumber): within the most
// characters, without a point where there are no decimals, and with its own
// sign, not a '-' key turning the sign; a number too wide for the field is
// shown whole in a smaller font (TFittingEdit).
#pragma once

#include "receiving/forms/NumberEdit.h"

class TCustomCEdit : public TFittingEdit, public TNumberField {
    Q_OBJECT
public:
    explicit TCustomCEdit(QWidget* parent = nullptr);
    ~TCustomCEdit() override;

    double Value() const;
    void setValue(double v);
    bool CurrencyEdit() const { return m_currencyEdit; }
    void setCurrencyEdit(bool on);
    bool CurrencyComma() const { return m_currencyComma; }
    void setCurrencyComma(bool on);
    int CurrencyPoint() const { return m_currencyPoint; }
    void setCurrencyPoint(int n);
    int CurrMaxLength() const { return m_currMaxLength; }
    void setCurrMaxLength(int n);
    // Characters of the text that are digits, '+', '-' or '.'.
    int CurrLength() const;
    void Clear();
    bool holdsNumber() const override { return m_currencyEdit; }
    // Its number formatted, with its decimals, separators and most characters.
    TPasteTarget pasteTarget() const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // The exact decimal text of the number in the text ("0" when it has none,
    // the stored value when it is no number).
    QString textToDecimal(const QString& text) const;
    void reformatText(const QString& s);
    QString format(const QString& decimal) const;
    void insertDigit(QChar c);
    void deleteAtCaret(bool forward);
    void typeNumberChar(QChar c);
    void caretToPoint();
    int selStart() const;
    int selLength() const;
    int pointPos() const; // 1-based position of '.' in the text, 0 when none
    mutable QString m_value = QStringLiteral("0"); // decimal text
    TPointRefusal m_point;
    bool m_currencyEdit = false;
    bool m_currencyComma = false;
    int m_currencyPoint = 0;
    int m_currMaxLength = 18;
};

class TCEdit : public TCustomCEdit {
    Q_OBJECT
public:
    explicit TCEdit(QWidget* parent = nullptr) : TCustomCEdit(parent) {}
};
