// One desk of the two-desk test: numbers the lines of a date for a market on
// its own connection, starting at a given moment, and prints the outcome as
// "rows numbers first last".
//   vln501_assign_worker <connection string> <date> <place digit> <start at, ms since the epoch> [typed start]
#include "voucher_print/LedgerNumbers.h"

#include "db/Database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5 && argc != 6) {
        std::fputs("usage: vln501_assign_worker <conn> <date> <place digit> <start ms> [typed start]\n", stderr);
        return 2;
    }
    try {
        vln::db::Database db;
        db.open(QString::fromUtf8(argv[1]), QStringLiteral("worker"), QString());
        TLedgerRequest r;
        r.workDate = QString::fromLatin1(argv[2]);
        r.placeCode = QString::fromLatin1(argv[3]);
        r.placeNo = r.placeCode.toUShort();
        if (argc == 6)
            r.startText = QString::fromLatin1(argv[5]);
        const qint64 startAt = QByteArray(argv[4]).toLongLong();
        while (QDateTime::currentMSecsSinceEpoch() < startAt)
            QThread::usleep(200);
        TLedgerAssignment a(db);
        const TLedgerOutcome out = a.run(r);
        std::printf("%d %d %lld %lld\n", out.rows, out.numbers, static_cast<long long>(out.first),
                    static_cast<long long>(out.last));
        db.close();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
