// uIpHa009: the code pick list TfrmCodeHelp: unit (4), package (5), size (6) or
// quality (7) codes of the base-code caches.
#pragma once
#include "receiving/datamodule/udmIpHa.h"

#include <QDialog>
#include <QStringList>
#include <vector>

class QTableWidget;

class TfrmCodeHelp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCodeHelp(TdmIpHa& dm, QWidget* parent = nullptr);

    QTableWidget* SS_SEARCH = nullptr;
    int Kind = 0;

    // Result texts: the code and the name up to its first "|", trimmed.
    QString Code, Name;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill();
    void pick();
    TdmIpHa& m_dm;
};

extern TfrmCodeHelp* frmCodeHelp;

// The rows of a pick list of kind 4 to 7 (code, name; a size's name followed by
// "| " and its extra text when that differs from the code), and its titles.
struct TCodePickRow {
    QString code, name;
};
std::vector<TCodePickRow> CodePickRows(const TdmIpHa& dm, int kind, QStringList* titles = nullptr);
// The row of kind 4 to 7 whose code or name is the text typed (the cache's
// own match); empty when none.
TCodePickRow FindCode(const TdmIpHa& dm, int kind, const QString& text);
// A picked name: up to, not including, its first "|", trimmed.
QString PickedName(const QString& name);

// Shows the pick list of the kind; Code and Name of the chosen row.
TPopResult ShowCodeHelp(TdmIpHa& dm, QWidget* owner, int kind);
