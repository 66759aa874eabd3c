// Small .xls workbooks made by the tests: one BIFF8 worksheet in an OLE2
// compound file, every cell a shared string, except cells written as "#<n>",
// which become numbers; empty cells are left out.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

QByteArray MakeXls(const QString& sheetName, const std::vector<QStringList>& rows);
