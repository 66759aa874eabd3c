// The paste table (PasteTable.h) on the registration form: every text pasted
// with Ctrl+V into the eight number fields a clerk pastes into - 기타공제액 and
// 총하차비 in the header, 수량, 중량 and 운임 in the grid, 수량, 중량 and
// 하역비 in the one-line panel - each holding 1500 typed by keys, with the
// four selections. The field shows what the table says and the clerk gets its
// one notice (none when taken); a taken paste is then stored as shown, by F5
// or by the panel's commit (총하차비 follows the lines on F5, so only what it
// shows counts there). Offscreen and under X11, where the text comes from
// another program's clipboard.
#pragma once
#include "PasteTable.h"

#include "receiving/forms/CEdit.h"
#include "receiving/forms/EntryGrid.h"
#include "receiving/forms/ItemInputPanel.h"
#include "receiving/forms/NumberEdit.h"
#include "receiving/forms/uIpHa001.h"
#include "receiving/testing/PasteWatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

struct TFormPasteIO {
    // Puts the text on the clipboard that Ctrl+V pastes.
    std::function<void(const QString& text)> putOnClipboard;
    // The value of a statement whose :P1 is the sheet number.
    std::function<QVariant(const QString& statement, const QString& sheet)> stored;
};

// The form is open and active on the vegetable market, nothing entered yet.
inline void RunFormPasteTable(TfrmIpHa& form, const TFormPasteIO& io)
{
    using namespace pastetable;
    auto focus = [] { return QApplication::focusWidget(); };
    auto typeIn = [&](const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(focus(), *c);
    };
    auto enter = [&](const char* text) {
        typeIn(text);
        QTest::keyClick(focus(), Qt::Key_Return);
    };

    // A sheet of one line, stored.
    form.txtChul->setFocus();
    enter("100001");
    ASSERT_EQ(focus(), form.mskTotHaca);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(focus(), Qt::Key_Return);
    ASSERT_EQ(focus(), form.txtCHCD);
    QTest::keyClick(focus(), Qt::Key_Return); // the shipper's name is the producer
    for (const char* t : {"110101", "10", "2", "1", "2", "1", "5", "", "", ""})
        enter(t);
    ASSERT_EQ(form.SS->cellText(0, colQty), QStringLiteral("5"));
    QTest::keyClick(focus(), Qt::Key_F5);
    const QString sheet = form.txtWon_No->text();
    ASSERT_EQ(sheet.size(), 12);

    // Pastes the row's text into the field, which holds 1500 and the row's
    // selection; whether the field took it, as the table says.
    auto paste = [&](QLineEdit* e, Kind kind, const Row& row) {
        EXPECT_EQ(e->text(), fieldText(kind));
        const auto [from, length] = selectionOf(kind, row.selection);
        if (length > 0)
            e->setSelection(from, length);
        else
            e->setCursorPosition(from);
        io.putOnClipboard(textOf(row.text));
        TPasteWatch watch(e);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        const Outcome& want = row.of(kind);
        if (want.shown) {
            EXPECT_EQ(e->text().toStdString(), want.shown);
            EXPECT_EQ(watch.notices.join(u'|').toStdString(), "");
        } else {
            EXPECT_EQ(e->text(), fieldText(kind));
            EXPECT_EQ(watch.notices.join(u'|').toStdString(), PasteRefusalText(targetOf(kind), want.why).toStdString());
        }
        return want.shown != nullptr && e->text() == QString::fromUtf8(want.shown);
    };
    // The stored value: the number shown, rounded to what the column keeps.
    auto expectStored = [&](const char* statement, const char* shown, int decimals) {
        const double scale = std::pow(10.0, decimals);
        const double want = std::round(QString::fromUtf8(shown).remove(u',').toDouble() * scale) / scale;
        EXPECT_NEAR(io.stored(QString::fromLatin1(statement), sheet).toDouble(), want, 1e-6);
    };
    auto trace = [](const char* field, const Row& row) {
        return std::string(field) + ": \"" + textOf(row.text).toStdString() + "\" " + nameOf(row.selection);
    };

    struct HeaderField {
        const char* name;
        TCEdit* edit;
        const char* statement; // nullptr: follows the lines on F5
    };
    const HeaderField header[] = {
        {"기타공제액", form.mskEtc, "SELECT ETC_DED FROM SBBSHEET WHERE SHEET_NO = :P1"},
        {"총하차비", form.mskTotHaca, nullptr},
    };
    for (const HeaderField& f : header)
        for (const Row& row : kRows) {
            SCOPED_TRACE(trace(f.name, row));
            f.edit->setFocus();
            f.edit->selectAll();
            typeIn("1500");
            if (paste(f.edit, Kind::Amount, row) && f.statement) {
                QTest::keyClick(focus(), Qt::Key_F5);
                expectStored(f.statement, row.amount.shown, 0);
            }
        }

    struct LineField {
        const char* name;
        Kind kind;
        int column;         // the grid's
        QLineEdit* panel;   // the panel's
        const char* statement;
        int decimals;
    };
    TItemInputPanel* p = form.ItemInputPanel;
    const LineField grid[] = {
        {"수량 (grid)", Kind::Count, colQty, nullptr, "SELECT CART FROM SBBSHETT WHERE SHEET_NO = :P1", 0},
        {"중량 (grid)", Kind::Weight, colWeight, nullptr, "SELECT WEIGHT FROM SBBSHETT WHERE SHEET_NO = :P1", 2},
        {"운임 (grid)", Kind::Count, colFreight, nullptr, "SELECT DSTR_AMT FROM SBBSHETT WHERE SHEET_NO = :P1", 0},
    };
    for (const LineField& f : grid)
        for (const Row& row : kRows) {
            SCOPED_TRACE(trace(f.name, row));
            form.SS->goTo(0, f.column);
            typeIn("1500"); // the first key opens the cell's editor
            auto* editor = qobject_cast<QLineEdit*>(focus());
            ASSERT_TRUE(editor && form.SS->isAncestorOf(editor));
            if (paste(editor, f.kind, row)) {
                QTest::keyClick(editor, Qt::Key_F5);
                expectStored(f.statement, row.of(f.kind).shown, f.decimals);
            }
        }

    // One-line mode: the stored line taken into the panel by a click on it,
    // committed by Enter in its last field.
    form.cbxSingle->setChecked(true);
    ASSERT_TRUE(p->isVisible());
    const LineField panel[] = {
        {"수량 (panel)", Kind::Count, -1, p->mskQnty, "SELECT CART FROM SBBSHETT WHERE SHEET_NO = :P1", 0},
        {"중량 (panel)", Kind::PanelWeight, -1, p->mskWeit, "SELECT WEIGHT FROM SBBSHETT WHERE SHEET_NO = :P1", 1},
        {"하역비 (panel)", Kind::Count, -1, p->mskHaCa, "SELECT UNLOAD_AMT FROM SBBSHETT WHERE SHEET_NO = :P1", 0},
    };
    const QPoint line = form.SS->visualRect(form.SS->gridModel()->index(0, colQty)).center();
    for (const LineField& f : panel)
        for (const Row& row : kRows) {
            SCOPED_TRACE(trace(f.name, row));
            QTest::mouseClick(form.SS->viewport(), Qt::LeftButton, {}, line);
            f.panel->setFocus();
            f.panel->selectAll();
            typeIn("1500");
            if (paste(f.panel, f.kind, row)) {
                p->txtNorm->setFocus();
                QTest::keyClick(p->txtNorm, Qt::Key_Return);
                expectStored(f.statement, row.of(f.kind).shown, f.decimals);
            }
        }
}
