#pragma once

#include <QString>
#include <stdexcept>

// A database or data conversion failure. what() carries the engine's text in
// UTF-8; message() gives it back as QString for the message boxes.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Text of any exception for a message box.
QString errorText(const std::exception &e);
