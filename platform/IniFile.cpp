#include "platform/IniFile.h"
#include "platform/Cp949.h"

#include <QFile>
#include <QList>
#include <QSaveFile>

namespace vln {
namespace {

// One line of the file as it stands: its bytes and its line end ("\r\n",
// "\n", "\r", or nothing for a last line without one).
struct RawLine {
    QByteArray text;
    QByteArray end;
};

enum class ReadState { Read, Missing, Failed };

ReadState readLines(const QString& path, QList<RawLine>* lines, QString* reason)
{
    lines->clear();
    QFile f(path);
    if (!f.exists())
        return ReadState::Missing;
    if (!f.open(QIODevice::ReadOnly)) {
        *reason = f.errorString();
        return ReadState::Failed;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *reason = f.errorString();
        return ReadState::Failed;
    }
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        qsizetype j = i;
        while (j < n && bytes[j] != '\r' && bytes[j] != '\n')
            ++j;
        RawLine line{bytes.mid(i, j - i), {}};
        if (j < n) {
            const qsizetype endLen = (bytes[j] == '\r' && j + 1 < n && bytes[j + 1] == '\n') ? 2 : 1;
            line.end = bytes.mid(j, endLen);
            j += endLen;
        }
        lines->append(line);
        i = j;
    }
    return ReadState::Read;
}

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

QString readError(const QString& path, const QString& reason)
{
    return QStringLiteral("Unable to read %1: %2").arg(path, reason);
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    return readString(section, key, def, nullptr);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def, QString* error) const
{
    if (error)
        error->clear();
    QList<RawLine> lines;
    QString reason;
    if (readLines(m_path, &lines, &reason) == ReadState::Failed) {
        if (error)
            *error = readError(m_path, reason);
        return def;
    }
    bool inSection = false;
    for (const RawLine& raw : lines) {
        const QString line = fromCp949(raw.text);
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

bool IniFile::writeString(const QString& section, const QString& key, const QString& value, QString* error,
                          bool ownerOnly)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    QList<RawLine> lines;
    QString reason;
    if (readLines(m_path, &lines, &reason) == ReadState::Failed)
        return fail(QStringLiteral("Unable to write to %1: the file cannot be read (%2)").arg(m_path, reason));

    // New lines end as the file's lines do (CR LF in a new file).
    QByteArray eol = "\r\n";
    for (const RawLine& l : lines) {
        if (!l.end.isEmpty()) {
            eol = l.end;
            break;
        }
    }
    const QByteArray entry = toCp949(key + QLatin1Char('=') + value);

    int sectionAt = -1, insertAt = -1;
    bool done = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        const QString line = fromCp949(lines[i].text);
        QString name;
        if (sectionName(line, &name)) {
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
        if (keyOf(line, &k, &v) && sameName(k, key)) {
            lines[i].text = entry;  // only this line's text changes
            done = true;
        } else if (!line.trimmed().isEmpty()) {
            insertAt = i + 1;
        }
    }
    if (!done) {
        if (sectionAt < 0) {
            if (!lines.isEmpty()) {
                if (lines.last().end.isEmpty())
                    lines.last().end = eol;
                if (!fromCp949(lines.last().text).trimmed().isEmpty())
                    lines.append(RawLine{{}, eol});
            }
            lines.append(RawLine{'[' + toCp949(section) + ']', eol});
            lines.append(RawLine{entry, eol});
        } else {
            if (lines[insertAt - 1].end.isEmpty())
                lines[insertAt - 1].end = eol;
            lines.insert(insertAt, RawLine{entry, eol});
        }
    }
    QByteArray bytes;
    for (const RawLine& l : lines)
        bytes += l.text + l.end;

    QSaveFile out(m_path);
    // A read-only folder with a writable gp.ini: no temporary file can be made
    // beside it, so the file is rewritten in place.
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Unable to write to %1").arg(m_path));
    if (ownerOnly && !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        out.cancelWriting();
        return fail(QStringLiteral("Unable to write to %1").arg(m_path));
    }
    if (out.write(bytes) != bytes.size() || !out.commit())
        return fail(QStringLiteral("Unable to write to %1").arg(m_path));
    return true;
}

} // namespace vln
