/*
 * Shows the picture held in a database field, stretched to the label's size; the link's callback,
 * a load and a clear rebuild it through refresh, while a resize only rescales it.
 */
#include "DBImage.h"

#include "Pictures.h"

#include <QCryptographicHash>
#include <QPixmap>

namespace plat {

DBImage::DBImage(const QString &name, QWidget *parent) : QLabel(parent), m_link(this, [this] { refresh(); })
{
    setObjectName(name);
    setAlignment(Qt::AlignCenter);
    // Without this, a layout would not shrink the label below its pixmap's size.
    setMinimumSize(1, 1);
}

void DBImage::setDataSource(db::Table *table, const QString &field)
{
    m_link.setDataSource(table, field);
}

void DBImage::refresh()
{
    // Emptied first, so an unreadable field or a DbError leaves no earlier picture.
    m_picture = QImage();
    m_impronta.clear();
    if (m_link.readable()) {
        try {
            const QByteArray bytes = m_link.field().asBytes();
            m_picture = Pictures::fromBytes(bytes);
            if (!bytes.isEmpty())
                m_impronta = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
        } catch (const db::DbError &) {
        }
    }
    showPicture();
}

void DBImage::showPicture()
{
    if (m_picture.isNull())
        setPixmap(QPixmap());
    else
        setPixmap(
            QPixmap::fromImage(m_picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

bool DBImage::loadPicture(const QByteArray &bytes)
{
    // Bytes that don't decode are refused before the field is touched.
    if (Pictures::fromBytes(bytes).isNull())
        return false;
    if (!m_link.write([&](db::Field &f) { f.setBytes(bytes); }))
        return false;
    refresh();
    return true;
}

void DBImage::clearPicture()
{
    if (m_link.write([](db::Field &f) { f.clear(); }))
        refresh();
}

void DBImage::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    // Scaled again from m_picture, so repeated resizes lose no detail.
    showPicture();
}

} // namespace plat
