#include "fakeservices.h"

MessageAnswer MessageRecorder::Show(const MessageRequest& request)
{
    m_shown.push_back(request);
    if (!m_answers.empty()) {
        const MessageAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    switch (request.buttons) {
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel: return MessageAnswer::Yes;
    default: return MessageAnswer::Ok;
    }
}
