// Test support: records every message box instead of showing it and answers
// from a queue; once the queue is empty, with the box's default button (or
// whatever `otherwise` answers).
#pragma once
#include "platform/Dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace vln::testing {

class RecordedBoxes {
public:
    using Answer = std::function<int(const vln::MsgRequest&)>;

    RecordedBoxes() : RecordedBoxes([](const vln::MsgRequest& r) { return r.defaultButton; }) {}
    // Every box that the queue does not answer gets this button.
    explicit RecordedBoxes(int button) : RecordedBoxes([button](const vln::MsgRequest&) { return button; }) {}
    explicit RecordedBoxes(Answer answer) : otherwise(std::move(answer))
    {
        m_previous = vln::setMessageHandler([this](const vln::MsgRequest& r) {
            boxes.push_back(r);
            if (answers.empty())
                return otherwise(r);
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
    Answer otherwise;

private:
    vln::MessageHandler m_previous;
};

} // namespace vln::testing
