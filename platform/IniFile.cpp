#include "platform/IniFile.h"
#include "platform/Cp949.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace vln {
namespace {

QStringList readLines(const QString& path, bool* exists)
{
    QFile f(path);
    *exists = f.exists();
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = fromCp949(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// "[name]" -> name; empty optional when the line is no section header.
bool sectionName(const QString& line, QString* name)
{
    QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    *name = t.mid(1, close - 1).trimmed();
    return true;
}

bool keyOf(const QString& line, QString* key, QString* value)
{
    int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    QString t = line.trimmed();
    if (t.startsWith(QLatin1Char(';')))
        return false;
    *key = line.left(eq).trimmed();
    *value = line.mid(eq + 1).trimmed();
    return true;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    bool exists = false;
    const QStringList lines = readLines(m_path, &exists);
    bool inSection = false;
    for (const QString& line : lines) {
        QString name;
        if (sectionName(line, &name)) {
            inSection = sameName(name, section);
            continue;
        }
        QString k, v;
        if (inSection && keyOf(line, &k, &v) && sameName(k, key)) {
            if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                                  || (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return def;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value, QString* error)
{
    bool exists = false;
    QStringList lines = readLines(m_path, &exists);
    const QString entry = key + QLatin1Char('=') + value;

    int sectionAt = -1, insertAt = -1;
    bool done = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        QString name;
        if (sectionName(lines[i], &name)) {
            if (sectionAt >= 0)
                break; // end of our section
            if (sameName(name, section)) {
                sectionAt = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionAt < 0)
            continue;
        QString k, v;
        if (keyOf(lines[i], &k, &v) && sameName(k, key)) {
            lines[i] = entry;
            done = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            insertAt = i + 1;
        }
    }
    if (!done) {
        if (sectionAt < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        } else {
            lines.insert(insertAt, entry);
        }
    }

    QSaveFile out(m_path);
    bool ok = out.open(QIODevice::WriteOnly);
    if (ok) {
        QByteArray bytes;
        for (const QString& l : lines)
            bytes += toCp949(l) + "\r\n";
        ok = out.write(bytes) == bytes.size() && out.commit();
    }
    if (!ok && error)
        *error = QStringLiteral("Unable to write to %1").arg(m_path);
    return ok;
}

} // namespace vln
