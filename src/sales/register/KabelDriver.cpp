/*
 * Sends each described row as a quoted item record, then "=" to close the sale, whose single reply
 * the base class awaits. Between records, steps 3 and 4 use the silent-tick count as a pause, so
 * the TIMEOUT value loaded by readReply() also affects its length.
 */
#include "sales/register/KabelDriver.h"

#include "sales/register/CassaText.h"

namespace cassa {

void KabelDriver::work()
{
    switch (m_step) {
    case 0:
        if (!walk()) {
            sendRecord("=");
            m_step = 10;
        } else {
            const CassaLine &l = line();
            // 3 pieces of Pane at 2,50 give 3 x 250 "Pane" X.
            QByteArray item;
            // Any quantity but 1 is sent: weighed goods below 1 would be billed at the unit price.
            if (l.quantity != 1)
                item = ascii(numberText(l.quantity) + QStringLiteral(" x "));
            item += ascii(wholeText(l.price * 100)) + " \"" + text(l.description, 14, false, "\"") + "\" X";
            sendRecord(item);
            if (l.discount != 0) {
                m_pending = ascii(QStringLiteral("A ") + numberText(l.discount) + QStringLiteral(" B"));
                // The discount goes out with a point, 12.5, while the item's quantity keeps its
                // comma.
                m_pending.replace(',', '.');
                m_step = 2;
            } else {
                m_step = 1;
            }
            nextRow();
        }
        break;
    case 1:
        if (readReply())
            m_step = 3;
        break;
    case 2:
        if (readReply())
            m_step = 4;
        break;
    case 3:
        // With TIMEOUT -1 the count is 0 on the tick after the reply, so the third tick passes
        // here and the fourth sends.
        if (m_silent > 1)
            m_step = 0;
        break;
    case 4:
        if (m_silent > 2)
            sendPending(1);
        break;
    }
}

} // namespace cassa
