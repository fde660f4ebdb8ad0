#pragma once

// A simulated fiscal register on the master side of a pseudo-terminal. It splits what the link
// sends by the family's grammar, checks each frame's check characters, BCC and sequence number,
// decodes the records into a transcript and answers as the family does. Faults can be injected:
// silence from one transmission on, a NAK, replies dribbled a byte per tick, the two answers of a
// record merged into one burst, a short answer, replies split in two parts with a pause between.

#include "sales/register/CassaDriver.h"

#include <QByteArray>
#include <QStringList>

#include <deque>

struct SimFault {
    enum Kind { None, Silence, Nak, Dribble, Merge, ShortReply, Split };
    Kind kind = None;
    int at = 0; // Silence and Nak: the index of the first answered transmission hit
};

class CassaRegisterSim {
  public:
    CassaRegisterSim(cassa::Family family, int masterFd, SimFault fault = {});

    // Reads what has arrived until `total` bytes have come in all (a bounded wait), decodes the
    // complete transmissions and writes the answers that are due. Called once per driver tick.
    void service(qint64 total);
    // Bytes written to the link so far.
    qint64 written() const { return m_written; }

    QStringList transcript;
    QStringList problems;

  private:
    void receive(qint64 total);
    void parse();
    bool parseOlivetti();
    bool parseDataprocess();
    bool parseOptima();
    bool parseRch();
    bool parseLine(char end);
    bool droppedBeforeStx(const char *family);
    QByteArray takeThroughEtx(int after = 0);
    void record(const QByteArray &decoded);
    // Queues the answer to the transmission just decoded; `second` is a later second answer.
    void answer(QByteArray reply, QByteArray second = {});
    // Puts one answer on the list of those due `wait` ticks after the previous one.
    void queue(const QByteArray &reply, int wait);
    void write(const QByteArray &bytes);

    cassa::Family m_family;
    int m_fd;
    SimFault m_fault;
    QByteArray m_in;
    qint64 m_received = 0;
    qint64 m_written = 0;
    int m_answered = 0;
    int m_seq = 0;       // next expected sequence number
    int m_replySeq = 50; // sequence digits of our own answers (HTL)
    QByteArray m_echo;   // what the next HTL acknowledgement must echo
    bool m_answerEot = false;
    struct Due {
        QByteArray bytes;
        int wait;
    };
    std::deque<Due> m_due;
};
