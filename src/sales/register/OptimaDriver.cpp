/*
 * Sends item, discount and total records, each followed by two awaited replies, the second of
 * which sendAck() answers. Steps 2, 5 and 10 take the first reply and steps 3, 6 and 11 the
 * second. Numbering starts at 1, and sendRecord() and sendAck() both restart the silent count, so
 * the TIMEOUT value does not carry past them.
 */
#include "sales/register/OptimaDriver.h"

#include "sales/register/CassaText.h"

namespace cassa {

QByteArray OptimaDriver::check(const QByteArray &bytes)
{
    unsigned sum = 0;
    for (const char c : bytes)
        sum += static_cast<unsigned char>(c);
    // Low half first, each offset from '0', so values above 9 run on into ':' to '?'. The digits
    // "01" sum to 0x61, whose complement 0x9E gives ">9".
    const unsigned c = ~sum & 0xFF;
    return QByteArray() + char('0' + (c % 16)) + char('0' + (c / 16));
}

QByteArray OptimaDriver::frame(int seq, const QByteArray &record)
{
    const QByteArray body = record + ascii(QStringLiteral("%1").arg(seq % 100, 2, 10, QLatin1Char('0')));
    return STX + body + check(body) + ETX;
}

void OptimaDriver::sendRecord(const QByteArray &record)
{
    send(frame(m_seq, record));
    m_seq = (m_seq + 1) % 100;
    m_silent = 0;
}

void OptimaDriver::sendAck()
{
    // The answer's sequence digits stand just before its two check characters and ETX.
    const qsizetype n = m_reply.size();
    // Five bytes are the least that hold two sequence digits, two check characters and ETX; a
    // shorter answer would put the echo before its start.
    if (n < 5 || m_reply.at(n - 1) != ETX) {
        fail(QStringLiteral("Risposta non valida dal Reg. di Cassa!\rLo scontrino non è stato completato."));
        return;
    }
    const QByteArray echo = m_reply.mid(n - 5, 2);
    send(ACK + echo + check(echo) + ETX);
    m_silent = 0;
}

void OptimaDriver::work()
{
    switch (m_step) {
    case 0:
        m_seq = 1;
        m_step = 1;
        break;
    case 1:
        if (!walk()) {
            sendRecord("CC" + ascii(zeroPadded(m_sale.tendered * 100, 11)));
            m_step = 10;
        } else {
            const CassaLine &l = line();
            // Department 3, price 2,50 and quantity 1.5 give "03", "00000250" and "000001500".
            sendRecord(
                "RS00" +
                ascii(dept2(l.department) + zeroPadded(l.price * 100, 8) + zeroPadded(l.quantity * 1000, 9)) +
                text(l.description, 60, true) + (l.quantity == 1 ? "010" : "000"));
            m_step = 2;
        }
        break;
    case 2:
    case 5:
    case 10:
        if (readReply())
            ++m_step;
        break;
    case 3:
        if (!readReply())
            return;
        sendAck();
        // The cursor stays on a discounted row until step 6, because step 4 reads its discount.
        if (line().discount > 0) {
            m_step = 4;
        } else {
            m_step = 1;
            nextRow();
        }
        break;
    case 4:
        sendRecord("CP" + ascii(zeroPadded(line().discount * 100, 11)));
        m_step = 5;
        break;
    case 6:
        if (!readReply())
            return;
        sendAck();
        m_step = 1;
        nextRow();
        break;
    case 11:
        if (!readReply())
            return;
        sendAck();
        m_step = 12;
        break;
    default:
        finish();
        break;
    }
}

} // namespace cassa
