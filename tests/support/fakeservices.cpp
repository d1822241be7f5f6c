#include "fakeservices.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// A question nobody prepared an answer for is a fault of the test: it fails the running test
// (QtTest or GoogleTest) and gets the answer that changes nothing.
MessageAnswer unprepared(const MessageRequest& request)
{
    const QString what = QStringLiteral("Unvorbereitete Frage \"%1\": %2").arg(request.caption, request.text);
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
    else
        ADD_FAILURE() << qPrintable(what);
    return request.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Cancel;
}

} // namespace

MessageAnswer MessageRecorder::Show(const MessageRequest& request)
{
    m_shown.push_back(request);
    if (!m_answers.empty()) {
        const MessageAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    if (request.buttons != MessageButtons::Ok)
        return unprepared(request);
    return MessageAnswer::Ok;
}
