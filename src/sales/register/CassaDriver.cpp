/*
 * Drives the part of a register run that the families share: tick() lets work() act on m_step,
 * then measures the silence. A step usually calls readReply(), which turns queued bytes into
 * m_reply, then sends the next record and sets the step that awaits its answer. The row cursor,
 * sequence number and pending records carry the sale from tick to tick. Once finish() or fail()
 * has left Running, further ticks do nothing.
 */
#include "sales/register/CassaDriver.h"

#include "sales/register/CassaText.h"
#include "sales/register/RegisterIo.h"

#include <algorithm>

namespace cassa {

namespace {
constexpr int ReplyBufferSize = 2000;
}

CassaDriver::CassaDriver(RegisterIo &io, const CassaSale &sale, const DriverOptions &options)
    : m_io(io), m_sale(sale), m_options(options)
{
}

CassaDriver::~CassaDriver() = default;

CassaDriver::State CassaDriver::tick()
{
    if (m_state != State::Running)
        return m_state;
    if (closingReplies() > 0 && m_step >= 10)
        awaitClosing(closingReplies());
    else
        work();
    if (m_state != State::Running)
        return m_state;
    // Tested after the work, so a reply read in this tick has already set the count back to the
    // TIMEOUT value.
    if (m_silent > silentLimit()) {
        fail(QStringLiteral("Il Reg. di Cassa non risponde!"));
        return m_state;
    }
    ++m_silent;
    return m_state;
}

bool CassaDriver::readReply()
{
    if (framedReplies()) {
        if (!takeFramedReply())
            return false;
    } else {
        const int n = m_io.inputQueued();
        if (n <= 0)
            return false;
        // Two ticks must see the same count: 12 bytes, then 20, then 20 again is read on the third
        // tick.
        if (n != m_lastQueued) {
            m_lastQueued = n; // still arriving
            return false;
        }
        m_lastQueued = 0;
        m_reply = m_io.read(std::min(n, ReplyBufferSize));
    }
    m_silent = m_options.timeout;
    // Stray bytes can precede a lone NAK in a framed reply, so its end is tested too.
    if (!m_reply.isEmpty() && (m_reply.at(0) == NAK || (framedReplies() && m_reply.endsWith(NAK)))) {
        fail(QStringLiteral("Il Reg. di Cassa ha rifiutato il comando (NAK)!\rLo scontrino non è stato "
                            "completato."));
        return false;
    }
    replyRead();
    // replyRead() may write to the port and fail the run, so the state is tested again.
    return m_state == State::Running;
}

bool CassaDriver::takeFramedReply()
{
    if (m_replies.empty()) {
        const int n = m_io.inputQueued();
        const bool arriving = n > 0;
        if (arriving)
            m_unread += m_io.read(std::min(n, ReplyBufferSize));
        splitReplies();
        if (m_replies.empty()) {
            // A frame still open waits for its ETX; other bytes are whole once they stop coming.
            // Bytes that never end fill the buffer and are taken as they are.
            const bool open = m_unread.contains(STX) && m_unread.size() < ReplyBufferSize;
            if (m_unread.isEmpty() || arriving || open)
                return false;
            m_replies.push_back(m_unread);
            m_unread.clear();
        }
    }
    m_reply = m_replies.front();
    m_replies.pop_front();
    return true;
}

// Inside a frame ACK and NAK are plain data. ACK, STX a ETX, STX b gives two replies and leaves
// STX b in m_unread for a later tick.
void CassaDriver::splitReplies()
{
    bool inFrame = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_unread.size(); ++i) {
        const char c = m_unread.at(i);
        const bool end = inFrame ? c == ETX : (c == ACK || c == NAK);
        if (!inFrame && c == STX)
            inFrame = true;
        else if (end) {
            m_replies.push_back(m_unread.mid(start, i + 1 - start));
            start = i + 1;
            inFrame = false;
        }
    }
    m_unread.remove(0, start);
}

void CassaDriver::send(const QByteArray &bytes)
{
    if (!m_io.write(bytes))
        fail(QStringLiteral("Scrittura sulla porta seriale non riuscita!"));
}

void CassaDriver::openSale(const QByteArray &record)
{
    m_seq = 0;
    sendRecord(record);
    m_step = 1;
}

void CassaDriver::sendPending(int next)
{
    sendRecord(m_pending);
    m_step = next;
}

// With two replies awaited, the first moves step 10 to 11 and the second reaches 12, which ends
// the run.
void CassaDriver::awaitClosing(int replies)
{
    if (readReply() && ++m_step >= 10 + replies)
        finish();
}

void CassaDriver::finish()
{
    if (m_state == State::Running)
        m_state = State::Done;
}

void CassaDriver::fail(const QString &message)
{
    if (m_state != State::Running)
        return;
    m_state = State::Failed;
    m_error = message;
}

// Stays on a row that has a description, so line() keeps its value across steps until nextRow().
bool CassaDriver::walk()
{
    while (m_row < m_sale.lines.size() && m_sale.lines[m_row].description.trimmed().isEmpty())
        ++m_row;
    return m_row < m_sale.lines.size();
}

QByteArray CassaDriver::text(const QString &s, int width, bool pad, const QByteArray &delimiters) const
{
    return field(s, width, pad, delimiters, m_options.sevenBit);
}

} // namespace cassa
