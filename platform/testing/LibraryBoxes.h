// Test support: the boxes that a library (or a program in a process of its
// own) shows through its own copy of the dialog module, which writes them to
// the file named by VLN_DIALOG_LOG instead of showing them. One line per box:
// caption|icon|buttons|default|text, UTF-8, the text's backslash, CR and LF
// written as \\, \r and \n.
#pragma once
#include "platform/Dialogs.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace vln::testing {

// The text as it was before the log escaped it.
inline QString unescapeBoxText(const QString& escaped)
{
    QString text;
    text.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped[i];
        if (c != u'\\' || i + 1 == escaped.size()) {
            text += c;
            continue;
        }
        const QChar next = escaped[++i];
        if (next == u'r')
            text += u'\r';
        else if (next == u'n')
            text += u'\n';
        else if (next == u'\\')
            text += u'\\';
        else
            text += QString(c) + next;  // no escape of the log's
    }
    return text;
}

// The boxes in the log at path (none without the file). A last line without
// its line feed is still being written and is left for the next read.
inline std::vector<vln::MsgRequest> readBoxLog(const QString& path)
{
    std::vector<vln::MsgRequest> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QList<QByteArray> lines = f.readAll().split('\n');
    lines.removeLast();  // after the last line feed
    for (const QByteArray& raw : lines) {
        if (raw.isEmpty())
            continue;
        const QString line = QString::fromUtf8(raw);
        vln::MsgRequest r;
        r.caption = line.section(u'|', 0, 0);
        r.icon = static_cast<vln::MsgIcon>(line.section(u'|', 1, 1).toInt());
        r.buttons = line.section(u'|', 2, 2).toInt();
        r.defaultButton = line.section(u'|', 3, 3).toInt();
        r.text = unescapeBoxText(line.section(u'|', 4));
        out.push_back(r);
    }
    return out;
}

// While it lives, the boxes of the libraries that this process loads (and of
// the programs that it starts) go to a log of its own.
class LibraryBoxes {
public:
    LibraryBoxes() { record(); }
    ~LibraryBoxes() { qunsetenv("VLN_DIALOG_LOG"); }
    LibraryBoxes(const LibraryBoxes&) = delete;
    LibraryBoxes& operator=(const LibraryBoxes&) = delete;

    QString path() const { return m_dir.filePath(QStringLiteral("boxes.log")); }
    // Boxes are recorded again after show().
    void record() const { qputenv("VLN_DIALOG_LOG", QFile::encodeName(path())); }
    // Boxes are shown for real (a test that answers them itself).
    void show() const { qunsetenv("VLN_DIALOG_LOG"); }
    // Forgets the boxes so far.
    void clear() const { QFile::remove(path()); }

    std::vector<vln::MsgRequest> boxes() const { return readBoxLog(path()); }
    QStringList texts() const
    {
        QStringList l;
        for (const auto& b : boxes())
            l << b.text;
        return l;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace vln::testing
