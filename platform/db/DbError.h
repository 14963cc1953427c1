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
    // A failure of the moment, not of the work: another program holds the
    // shop's file, or the server's connection dropped. Nothing was done, and
    // the same work succeeds once the database is free again.
    bool passing() const { return m_passing; }
    // The disk of the database had no room: nothing was written, and the
    // same work goes through once room is made. Not passing: waiting does
    // not make room.
    static DbError noRoom(const QString &message)
    {
        DbError error(message);
        error.m_noRoom = true;
        return error;
    }
    bool noRoom() const { return m_noRoom; }

private:
    QString m_message;
    bool m_passing = false;
    bool m_noRoom = false;
};

// Text of any exception for a message box.
QString errorText(const std::exception &e);
