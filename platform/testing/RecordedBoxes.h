// Test support: records every message box instead of showing it and answers
// from a queue (the box's default button when the queue is empty).
#pragma once
#include "platform/Dialogs.h"

#include <QStringList>
#include <deque>
#include <vector>

namespace vln::testing {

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

} // namespace vln::testing
