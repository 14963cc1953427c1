#pragma once

#include <QString>
#include <stdexcept>

// A database or data conversion failure. what() carries the engine's text in
// UTF-8; message() gives it back as QString for the message boxes.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, bool passing = false)
        : std::runtime_error(message.toStdString()), m_message(message), m_passing(passing)
    {
    }
    const QString &message() const { return m_message; }
    // Nothing was wrong with the operation itself: the server was away or
    // another program held the write lock. The same operation may be tried again.
    bool passing() const { return m_passing; }

private:
    QString m_message;
    bool m_passing = false;
};

// Text of any exception for a message box.
QString errorText(const std::exception &e);
