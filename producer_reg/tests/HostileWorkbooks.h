// Workbooks made to hurt a reader (parts of hundreds of megabytes that cost
// the test no memory, damaged parts, hand-written sheets) and a look at the
// test program's child processes.
#pragma once
#include <QByteArray>
#include <QString>

#include <set>
#include <vector>

// A part made of a head, a pattern repeated, and a tail; deflated while the
// zip is written.
struct Part {
    QString name;
    QByteArray head;
    QByteArray repeat;
    qint64 times = 0;
    QByteArray tail;
    qint64 size() const { return head.size() + repeat.size() * times + tail.size(); }
};

// Replaces or adds parts of a workbook.
void PutParts(const QString& path, const std::vector<Part>& parts);

// A sheet part: the title row of the bulk columns (inline texts), then the
// given rows, the pattern repeated, and the rows after.
Part SheetPart(const QByteArray& rows, const QByteArray& repeat = {}, qint64 times = 0, const QByteArray& after = {});

// Flips bytes inside the stored (compressed) data of a part.
void DamagePart(const QString& path, const char* name);

// Makes the container state a smaller unpacked size for a part than its
// data inflates to (a zip bomb that lies about itself).
void UnderstateSize(const QString& path, const char* name, quint32 size);

// Processes whose parent is this test program, zombies included.
std::set<int> ChildProcesses();
