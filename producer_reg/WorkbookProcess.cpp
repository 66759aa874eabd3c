#include "producer_reg/WorkbookProcess.h"

#include "platform/HostPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

const char* const kWorkbookReaderFile = "vln-wbread";

QString WorkbookReaderPath()
{
    return vln::hostProgramDir() + QLatin1String(kWorkbookReaderFile);
}

TWorkbookFault ReadWorkbookInReader(const QString& readerPath, const TWorkbookRequest& request,
                                    std::vector<QStringList>& rows, QString* reason, const TReaderProcessLimits& limits)
{
    rows.clear();
    auto damaged = [&](const QString& why) {
        rows.clear();
        *reason = why;
        return TWorkbookFault::Damaged;
    };
    if (!QFileInfo(readerPath).isExecutable())
        return damaged(QString::fromUtf8("읽기 프로그램이 없습니다: %1").arg(readerPath));

    // The reader gets the workbook open, as the one descriptor it keeps (it
    // can open nothing itself); its number is the reader's argument.
    QFile workbook(request.path);
    if (!workbook.open(QIODevice::ReadOnly))
        return damaged(QStringLiteral("%1: %2").arg(request.path, workbook.errorString()));
    const int fd = workbook.handle();
    QProcess reader;
    reader.setProgram(readerPath);
    reader.setArguments({QString::number(fd)});
    reader.setStandardErrorFile(QProcess::nullDevice());
    const pid_t parent = getpid();
    const rlim_t memory = rlim_t(limits.memoryBytes), cpu = rlim_t(limits.cpuSeconds);
    // Runs in the child between fork and exec: system calls only.
    reader.setChildProcessModifier([parent, memory, cpu, fd] {
        fcntl(fd, F_SETFD, 0); // the workbook stays open across exec, in this child only
        const rlimit as{memory, memory};
        const rlimit time{cpu, cpu + 1}; // SIGXCPU first, then SIGKILL
        const rlimit core{0, 0};
        setrlimit(RLIMIT_AS, &as);
        setrlimit(RLIMIT_CPU, &time);
        setrlimit(RLIMIT_CORE, &core);
        prctl(PR_SET_PDEATHSIG, SIGKILL); // the reader never outlives the desk's program
        if (getppid() != parent)
            _exit(127);
    });
    reader.start(QIODevice::ReadWrite);
    if (!reader.waitForStarted(10000))
        return damaged(QString::fromUtf8("읽기 프로그램을 시작할 수 없습니다: %1").arg(reader.errorString()));
    workbook.close(); // the reader holds its own
    reader.write(EncodeWorkbookRequest(request));
    reader.closeWriteChannel();

    // The window keeps painting (no input) while the reader works.
    QCoreApplication* app = QCoreApplication::instance();
    const bool pump = app && QThread::currentThread() == app->thread();
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    QString stopped;
    while (reader.state() != QProcess::NotRunning) {
        reader.waitForReadyRead(50);
        answer += reader.readAllStandardOutput();
        if (answer.size() > limits.answerBytes)
            stopped = QString::fromUtf8("읽기 프로그램의 답이 한도 %1MB를 넘었습니다.").arg(GroupedNumber(limits.answerBytes >> 20));
        else if (clock.elapsed() > qint64(limits.wallSeconds) * 1000)
            stopped = QString::fromUtf8("읽기 프로그램이 %1초 안에 끝나지 않았습니다.").arg(limits.wallSeconds);
        if (!stopped.isEmpty()) {
            reader.kill();
            reader.waitForFinished(10000);
            return damaged(stopped);
        }
        if (pump)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    answer += reader.readAllStandardOutput();
    if (reader.exitStatus() == QProcess::CrashExit) {
        const int signal = reader.exitCode();
        if (signal == SIGXCPU)
            return damaged(QString::fromUtf8("읽기 프로그램이 CPU 시간 한도(%1초)를 넘었습니다.").arg(limits.cpuSeconds));
        return damaged(QString::fromUtf8("읽기 프로그램이 비정상 종료되었습니다(신호 %1).").arg(signal));
    }
    const TWorkbookFault fault = DecodeWorkbookAnswer(answer, int(request.columns.size()), request.limits.rows, rows, reason);
    if (fault == TWorkbookFault::Damaged && reader.exitCode() != 0)
        *reason += QString::fromUtf8("(종료 코드 %1)").arg(reader.exitCode());
    return fault;
}
