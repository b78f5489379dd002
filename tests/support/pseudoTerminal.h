#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal pair whose slave side is left for the host to open by its
// path (a link of its own to the terminal, removed on close); the test (or the
// firmware simulator) holds the master side.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return masterFd >= 0; }
    QString slavePath() const { return path; }
    int master() const { return masterFd; }

    // Writes everything to the host.
    bool write(const QByteArray &bytes);
    // Waits up to waitMsecs for the first byte, then returns all that is there.
    QByteArray readAvailable(int waitMsecs);
    // Reads until count bytes came or waitMsecs passed.
    QByteArray readCount(int count, int waitMsecs);
    // True once the host has put the slave side in raw mode (no echo, no
    // line editing), so that bytes sent to it come back neither echoed nor
    // held in a line.
    bool isSlaveRaw() const;
    // Closes the master side: the host sees a hang-up and the path vanishes.
    void close();

private:
    int masterFd = -1;
    QString path;
    QString linkFolder;
};
