// Shared pieces of the program's window tests: recorded message boxes and a
// data module whose gp.ini, database file and log live in a temporary folder.
#pragma once
#include "platform/Dialogs.h"
#include "receiving/udmIpHa.h"

#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <vector>

namespace recvtest {

// Records every box instead of showing it; answers from a queue (OK when empty).
class RecordedBoxes {
public:
    RecordedBoxes()
    {
        m_previous = vln::setMessageHandler([this](const vln::MsgRequest& r) {
            boxes.push_back(r);
            if (answers.empty())
                return r.defaultButton;
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~RecordedBoxes() { vln::setMessageHandler(m_previous); }
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    QStringList texts() const
    {
        QStringList l;
        for (const auto& b : boxes)
            l << b.text;
        return l;
    }

    std::vector<vln::MsgRequest> boxes;
    std::deque<int> answers;

private:
    vln::MessageHandler m_previous;
};

// A program folder of its own: gp.ini, the default SQLite file and the log.
struct ProgramFolder {
    QTemporaryDir dir;
    QString iniPath() const { return dir.filePath(QStringLiteral("gp.ini")); }
    void writeIni(const QByteArray& content) const;
    std::unique_ptr<TdmIpHa> makeDataModule() const;
};

} // namespace recvtest
