#include "CassaRegisterSim.h"

#include "db/Dbf.h"

#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <unistd.h>

using cassa::Family;

namespace {

constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, NAK = 0x15, EM = 0x19,
               XON = 0x11;

QString decode(const QByteArray &b)
{
    return db::fromCodepage(b.constData(), static_cast<int>(b.size()));
}

unsigned byteSum(const QByteArray &b)
{
    unsigned s = 0;
    for (const char c : b)
        s += static_cast<unsigned char>(c);
    return s;
}

QByteArray htlCheck(const QByteArray &b)
{
    const unsigned c = ~byteSum(b) & 0xFF;
    return QByteArray() + char('0' + (c & 15)) + char('0' + (c >> 4));
}

char xorAll(const QByteArray &b)
{
    char x = 0;
    for (const char c : b)
        x = char(x ^ c);
    return x;
}

} // namespace

CassaRegisterSim::CassaRegisterSim(Family family, int masterFd, SimFault fault)
    : m_family(family), m_fd(masterFd), m_fault(fault)
{
    if (family == Family::Optima)
        m_seq = 1;
}

void CassaRegisterSim::receive(qint64 total)
{
    QElapsedTimer t;
    t.start();
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n > 0) {
            m_in.append(buf, n);
            m_received += n;
            continue;
        }
        if (m_received >= total || t.elapsed() > 10000)
            break;
        QThread::usleep(100);
    }
    if (m_received < total)
        problems << QStringLiteral("only %1 of %2 bytes arrived").arg(m_received).arg(total);
}

void CassaRegisterSim::service(qint64 total)
{
    receive(total);
    parse();
    // Answers due now; a dribbled one goes out a byte per tick.
    for (auto it = m_due.begin(); it != m_due.end();) {
        if (it->wait > 0) {
            --it->wait;
            break; // answers keep their order
        }
        if (m_fault.kind == SimFault::Dribble && it->bytes.size() > 1) {
            write(it->bytes.left(1));
            it->bytes.remove(0, 1);
            break;
        }
        write(it->bytes);
        it = m_due.erase(it);
    }
}

void CassaRegisterSim::write(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const ssize_t n = ::write(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()));
    if (n != bytes.size())
        problems << QStringLiteral("answer not written");
    else
        m_written += n;
}

void CassaRegisterSim::record(const QByteArray &decoded)
{
    transcript << decode(decoded);
}

void CassaRegisterSim::answer(QByteArray reply, QByteArray second)
{
    const int index = m_answered++;
    if (m_fault.kind == SimFault::Silence && index >= m_fault.at)
        return;
    if (m_fault.kind == SimFault::Nak && index == m_fault.at) {
        m_due.push_back({QByteArray(1, NAK), 0});
        return;
    }
    if (m_fault.kind == SimFault::Dribble)
        reply.prepend("   "); // longer answers, so that there is something to dribble
    if (second.isEmpty()) {
        queue(reply, 0);
    } else if (m_fault.kind == SimFault::Merge) {
        queue(reply + second, 0);
    } else {
        queue(reply, 0);
        queue(second, 4); // a few ticks apart, so they are read as two answers
    }
}

void CassaRegisterSim::queue(const QByteArray &reply, int wait)
{
    if (m_fault.kind == SimFault::Split && reply.size() > 1) {
        // The rest follows after a pause in which the link sees the first part stand still.
        const qsizetype half = reply.size() / 2;
        m_due.push_back({reply.left(half), wait});
        m_due.push_back({reply.mid(half), 3});
        return;
    }
    m_due.push_back({reply, wait});
}

void CassaRegisterSim::parse()
{
    for (;;) {
        bool more = false;
        switch (m_family) {
        case Family::Olivetti:
            more = parseOlivetti();
            break;
        case Family::Dataprocess:
            more = parseDataprocess();
            break;
        case Family::Optima:
            more = parseOptima();
            break;
        case Family::Rch:
            more = parseRch();
            break;
        case Family::Kabel:
            more = parseLine(ETX);
            break;
        case Family::Mwcr:
            more = parseLine('\r');
            break;
        case Family::Sarema:
            // No framing: the driver writes one record per tick, so what arrived is one record.
            if (!m_in.isEmpty()) {
                record(m_in);
                m_in.clear();
                answer(QByteArray(1, XON));
            }
            break;
        }
        if (!more)
            return;
    }
}

// A byte where a frame's STX should be is reported and dropped.
bool CassaRegisterSim::droppedBeforeStx(const char *family)
{
    if (m_in.at(0) == STX)
        return false;
    problems << QStringLiteral("%1: byte before STX").arg(QLatin1String(family));
    m_in.remove(0, 1);
    return true;
}

// Takes off the input the bytes up to the first ETX and `after` bytes more; empty while they
// have not all arrived.
QByteArray CassaRegisterSim::takeThroughEtx(int after)
{
    const qsizetype end = m_in.indexOf(ETX);
    if (end < 0 || end + after >= m_in.size())
        return {};
    const QByteArray frame = m_in.left(end + 1 + after);
    m_in.remove(0, end + 1 + after);
    return frame;
}

// STX, fields each prefixed by the byte 0x20 + length, four upper-case hexadecimal digits of the
// body's byte sum, ETX.
bool CassaRegisterSim::parseOlivetti()
{
    if (m_in.isEmpty())
        return false;
    if (droppedBeforeStx("Olivetti"))
        return true;
    const QByteArray frame = takeThroughEtx();
    if (frame.isEmpty())
        return false;
    if (frame.size() > 101)
        problems << QStringLiteral("Olivetti: frame of %1 bytes").arg(frame.size());
    const QByteArray body = frame.mid(1, frame.size() - 6);
    const QByteArray check = frame.mid(frame.size() - 5, 4);
    const QByteArray expected =
        QByteArray::number(byteSum(body) & 0xFFFF, 16).toUpper().rightJustified(4, '0');
    if (check != expected)
        problems << QStringLiteral("Olivetti: check %1, expected %2")
                        .arg(QString::fromLatin1(check), QString::fromLatin1(expected));
    QByteArray fields;
    for (qsizetype i = 0; i < body.size();) {
        const int len = static_cast<unsigned char>(body.at(i)) - 0x20;
        if (len < 0 || i + 1 + len > body.size()) {
            problems << QStringLiteral("Olivetti: bad length byte in ") + decode(body);
            break;
        }
        if (i > 0)
            fields += '|';
        fields += body.mid(i + 1, len);
        i += 1 + len;
    }
    record(fields);
    answer(QByteArray(1, ACK));
    return true;
}

// STX, two sequence digits, record, two digits of the byte sum modulo 100, ETX; ACK bytes of the
// link between frames.
bool CassaRegisterSim::parseDataprocess()
{
    if (m_in.isEmpty())
        return false;
    if (m_in.at(0) == ACK) {
        m_in.remove(0, 1);
        record("ACK");
        return true;
    }
    if (droppedBeforeStx("Dataprocess"))
        return true;
    const QByteArray frame = takeThroughEtx();
    if (frame.isEmpty())
        return false;
    const QByteArray seq = frame.mid(1, 2);
    const QByteArray rec = frame.mid(3, frame.size() - 6);
    const QByteArray check = frame.mid(frame.size() - 3, 2);
    if (seq != QByteArray::number(m_seq).rightJustified(2, '0'))
        problems << QStringLiteral("Dataprocess: sequence %1, expected %2")
                        .arg(QString::fromLatin1(seq))
                        .arg(m_seq);
    m_seq = (m_seq + 1) % 100;
    if (check != QByteArray::number(byteSum(seq + rec) % 100).rightJustified(2, '0'))
        problems << QStringLiteral("Dataprocess: bad check digits on ") + decode(rec);
    const QByteArray code = rec.left(5);
    if (code == "V1003" || code == "V1004" || code == "V1005") {
        if (rec.size() != 82 || rec.mid(5, 2) != "00" || rec.mid(7, 40) != '1' + QByteArray(39, '0') ||
            rec.at(70) != '1')
            problems << QStringLiteral("Dataprocess: bad item layout ") + decode(rec);
        record(code + '|' + rec.mid(47, 16) + '|' + rec.mid(63, 7) + '|' + rec.mid(71, 9) + '|' +
               rec.mid(80));
        answer(QByteArray(1, ACK)); // no ETX: the link sends no ACK back
    } else if (code == "V1036") {
        record(rec);
        answer(QByteArray("\x02OK\x03"), QByteArray("\x02OK\x03"));
    } else {
        record(rec);
        answer(QByteArray("\x02OK\x03"));
    }
    return true;
}

// Records: STX, record, two sequence digits, two check characters, ETX. The link's
// acknowledgements: ACK, the two digits it echoes, their check characters, ETX.
bool CassaRegisterSim::parseOptima()
{
    if (m_in.isEmpty())
        return false;
    if (m_in.at(0) == ACK) {
        if (m_in.size() < 6)
            return false;
        const QByteArray ack = m_in.left(6);
        m_in.remove(0, 6);
        const QByteArray echo = ack.mid(1, 2);
        if (echo != m_echo || ack.mid(3, 2) != htlCheck(echo) || ack.at(5) != ETX)
            problems << QStringLiteral("HTL: bad acknowledgement ") + decode(ack);
        record("ACK " + echo);
        return true;
    }
    if (droppedBeforeStx("HTL"))
        return true;
    const QByteArray frame = takeThroughEtx();
    if (frame.isEmpty())
        return false;
    const QByteArray rec = frame.mid(1, frame.size() - 6);
    const QByteArray seq = frame.mid(frame.size() - 5, 2);
    if (seq != QByteArray::number(m_seq).rightJustified(2, '0'))
        problems << QStringLiteral("HTL: sequence %1, expected %2").arg(QString::fromLatin1(seq)).arg(m_seq);
    m_seq = (m_seq + 1) % 100;
    if (frame.mid(frame.size() - 3, 2) != htlCheck(rec + seq))
        problems << QStringLiteral("HTL: bad check on ") + decode(rec);
    if (rec.startsWith("RS00")) {
        if (rec.size() != 86)
            problems << QStringLiteral("HTL: item of %1 bytes").arg(rec.size());
        record(rec.left(4) + '|' + rec.mid(4, 2) + '|' + rec.mid(6, 8) + '|' + rec.mid(14, 9) + '|' +
               rec.mid(23, 60).trimmed() + '|' + rec.mid(83));
    } else {
        record(rec);
    }
    QByteArray second;
    if (m_fault.kind == SimFault::ShortReply) {
        second = QByteArray("\x02"
                            "1\x03");
    } else {
        const QByteArray digits = QByteArray::number(m_replySeq++ % 100);
        second = STX + QByteArray("R") + digits + htlCheck("R" + digits) + ETX;
        m_echo = digits;
    }
    answer(QByteArray(1, ACK), second);
    return true;
}

// Selection EOT "01" STX record ETX BCC; poll EOT "01" ENQ; data SOH "0100" STX record ETX BCC;
// ACK; a lone EOT. BCC: the address bytes and the record, xor.
bool CassaRegisterSim::parseRch()
{
    if (m_in.isEmpty())
        return false;
    const char first = m_in.at(0);
    if (first == ACK) {
        m_in.remove(0, 1);
        record("ACK");
        answer(QByteArray(1, EOT));
        return true;
    }
    if (first == EOT) {
        if (m_in.size() >= 4 && m_in.mid(1, 3) == QByteArray("01") + ENQ) {
            m_in.remove(0, 4);
            record("poll");
            const QByteArray data = "A";
            answer(STX + data + ETX + char(0x01 ^ xorAll(data)));
            return true;
        }
        if (m_in.size() >= 3 && m_in.mid(1, 2) == "01") {
            const QByteArray frame = takeThroughEtx(1); // and the BCC
            if (frame.isEmpty())
                return false;
            const QByteArray rec = frame.mid(4, frame.size() - 6);
            if (frame.at(3) != STX || frame.back() != char(xorAll("01") ^ xorAll(rec)))
                problems << QStringLiteral("RCH: bad selection ") + decode(frame);
            record("select " + rec);
            answer(QByteArray(1, ACK));
            return true;
        }
        // The whole of what the link wrote has arrived: an EOT with nothing of its own after it.
        m_in.remove(0, 1);
        record("EOT");
        if (m_answerEot)
            answer(QByteArray(1, ACK));
        m_answerEot = false;
        return true;
    }
    if (first == SOH) {
        const QByteArray frame = takeThroughEtx(1); // and the BCC
        if (frame.isEmpty())
            return false;
        const QByteArray rec = frame.mid(6, frame.size() - 8);
        if (frame.mid(1, 4) != "0100" || frame.at(5) != STX ||
            frame.back() != char(xorAll("0100") ^ xorAll(rec)))
            problems << QStringLiteral("RCH: bad data frame ") + decode(frame);
        if (!rec.endsWith(EM))
            problems << QStringLiteral("RCH: record without EM ") + decode(rec);
        const QByteArray r = rec.left(rec.size() - 1);
        if (r.startsWith('r')) {
            if (r.size() != 32 || r.at(29) != ' ')
                problems << QStringLiteral("RCH: bad sale record ") + decode(r);
            record("sale|" + r.mid(1, 20) + '|' + r.mid(21, 8) + '|' + r.mid(30));
        } else {
            record("data " + r);
        }
        // The register answers the EOT that closes a keyed quantity (the link waits for it).
        m_answerEot = r.startsWith('u') && r.endsWith("1053");
        answer(QByteArray(1, ACK));
        return true;
    }
    problems << QStringLiteral("RCH: unexpected byte %1").arg(int(first));
    m_in.remove(0, 1);
    return true;
}

// Kabel: STX record ETX. MWCR: record CR.
bool CassaRegisterSim::parseLine(char end)
{
    const qsizetype at = m_in.indexOf(end);
    if (at < 0)
        return false;
    QByteArray rec = m_in.left(at);
    m_in.remove(0, at + 1);
    if (end == ETX) {
        if (!rec.startsWith(STX))
            problems << QStringLiteral("Kabel: record without STX ") + decode(rec);
        rec.remove(0, 1);
        answer(QByteArray(1, ACK));
    } else {
        answer(QByteArray("OK\r"));
    }
    record(rec);
    return true;
}
