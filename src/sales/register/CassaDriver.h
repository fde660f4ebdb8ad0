#pragma once

// The shared part of the seven cash-register drivers: a step machine that one timer of the
// counter-sale form ticks. On each tick the driver does the work of its step (most steps first
// wait for a complete reply) and then counts one more silent tick, or gives up with "Il Reg. di
// Cassa non risponde!" once the family's allowance is spent. A reply is complete when the input
// queue holds bytes and their number has not changed since the previous tick.
//
// The framed families (Dataprocess, HTL) read a reply to its end instead: a frame from STX to its
// ETX, or a lone ACK or NAK; a frame still open waits for the rest within the silent-tick allowance,
// and replies that arrived together are taken one per awaited reply. Bytes that stopped arriving
// outside any frame count as one reply, as for the other families.
//
// Replies are checked as far as the families let us: a reply that starts with NAK (or a family's
// own error answer) ends the run with a message naming it, so a refused receipt is never taken
// for a printed one.

#include "sales/register/CassaSale.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <deque>

class RegisterIo;

namespace cassa {

// [REGCASSA] MARCA - 1.
enum class Family { Olivetti = 0, Dataprocess, Optima, Rch, Kabel, Mwcr, Sarema };

struct DriverOptions {
    int timeout = -1;      // [REGCASSA] TIMEOUT: what the silent-tick count becomes when a reply is read
    bool sevenBit = false; // the line carries 7 data bits: texts keep to ASCII
};

class CassaDriver {
  public:
    enum class State { Running, Done, Failed };

    CassaDriver(RegisterIo &io, const CassaSale &sale, const DriverOptions &options);
    virtual ~CassaDriver();
    CassaDriver(const CassaDriver &) = delete;
    CassaDriver &operator=(const CassaDriver &) = delete;

    virtual QString name() const = 0;
    virtual int intervalMs() const = 0;
    virtual int silentLimit() const = 0;

    // Called once the port is open, before the first tick (Olivetti sends its first record here).
    virtual void start() {}
    // One tick of the driver's timer.
    virtual State tick();

    State state() const { return m_state; }
    // The message of a failed run.
    QString errorText() const { return m_error; }
    int step() const { return m_step; }
    int silentTicks() const { return m_silent; }

  protected:
    // The work of the current step.
    virtual void work() = 0;
    // For the families that only count the replies to the closing record from step 10 on: how many
    // end the run; those steps are then not the driver's work. 0 for the others.
    virtual int closingReplies() const { return 0; }
    // Called with each reply just read (Dataprocess answers it).
    virtual void replyRead() {}
    // True for the families whose replies are framed (see above).
    virtual bool framedReplies() const { return false; }

    // ReadRegisterReply: true when a complete reply has just been read into m_reply. A refused
    // command fails the run and reads as false.
    bool readReply();
    // Writes a transmission; a broken line fails the run.
    void send(const QByteArray &bytes);
    // Writes one record in the family's framing: as it is, unless the family frames it.
    virtual void sendRecord(const QByteArray &record) { send(record); }
    // Step 0 of the families that open a sale with a record: the numbering starts again, the record
    // goes out and step 1 awaits its reply.
    void openSale(const QByteArray &record);
    // The record kept back at an earlier step goes out; `next` awaits its reply.
    void sendPending(int next);
    void finish();
    void fail(const QString &message);

    // The item cursor: passes over rows without a description; false when none is left.
    bool walk();
    const CassaLine &line() const { return m_sale.lines[m_row]; }
    void nextRow() { ++m_row; }

    // A description cleaned for a field of the family.
    QByteArray text(const QString &s, int width, bool pad, const QByteArray &delimiters = {}) const;

    RegisterIo &m_io;
    const CassaSale m_sale;
    const DriverOptions m_options;
    int m_step = 0;
    int m_silent = 0;
    int m_seq = 0;
    QByteArray m_pending; // records built at one step, sent at a later one
    QByteArray m_pending2;
    QByteArray m_pending3;
    QByteArray m_reply;
    int m_lastQueued = 0;

  private:
    // The steps from 10 on, once the closing record is out: the run ends after `replies` replies.
    void awaitClosing(int replies);
    // The framed families' reading: true with m_reply set to the next whole reply.
    bool takeFramedReply();
    // Moves the whole replies at the front of m_unread to m_replies.
    void splitReplies();

    QByteArray m_unread;              // bytes read that do not make a whole reply yet
    std::deque<QByteArray> m_replies; // whole replies read and not yet taken
    std::size_t m_row = 0;
    State m_state = State::Running;
    QString m_error;
};

// Control bytes of the framed families.
inline constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, NAK = 0x15,
                      EM = 0x19;

} // namespace cassa
