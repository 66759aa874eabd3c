// Connection-string editor of the receiving program (Alt+F12 on the market choice):
// the embedded SQLite file or a PostgreSQL server. The dialog only builds the
// string; the data module tests it and saves it (TdmIpHa::EditConnection).
#pragma once
#include "receiving/datamodule/udmIpHa.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QSpinBox;
class QLabel;
class QStackedWidget;

class TfrmConnEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConnEdit(QWidget* parent = nullptr);

    // Fills the fields from an ADO-style string (keys not offered here are kept;
    // quoted values are read unquoted, as the database layer reads them).
    void setConnectionString(const QString& s);
    // The string built from the fields; values holding ';', quotes or outer
    // blanks are quoted, so that no value can change another key.
    QString connectionString() const;

    // Modal editor: true when the clerk confirmed a string that differs from s;
    // s then holds it.
    static bool Execute(QString& s, QWidget* parent = nullptr);

    // The folder a relative database file is taken from (the program's folder
    // unless set): a file chosen inside it is written relative to it, so that
    // choosing the built-in file keeps the built-in string.
    void setProgramDir(const QString& dir) { m_programDir = dir; }

    // "연결 테스트 후 저장": only with the fields the chosen kind needs filled in;
    // otherwise a box says which one is missing and the editor stays open.
    void accept() override;

    // Controls, reachable by tests.
    QRadioButton* rbSqlite;
    QRadioButton* rbPostgres;
    QLineEdit* edtFile;
    QLineEdit* edtHost;
    QSpinBox* spnPort;
    QLineEdit* edtDatabase;
    QLineEdit* edtUser;
    QLineEdit* edtPassword;

private:
    void updatePages();
    void browseFile();

    QStackedWidget* m_pages;
    QString m_programDir;
    QList<QPair<QString, QString>> m_otherKeys; // elements not offered here, kept as they were
};

// The editor the market choice hands to TdmIpHa::EditConnection: TfrmConnEdit,
// unless a test replaced it (null puts TfrmConnEdit back; returns the previous).
const TdmIpHa::ConnectionEditor& connectionEditor();
TdmIpHa::ConnectionEditor setConnectionEditor(TdmIpHa::ConnectionEditor editor);
