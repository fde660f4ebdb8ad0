#pragma once

// A picture bound to a binary column (BMP, GIF or JPEG bytes), stretched to the control.

#include "FieldLink.h"

#include <QImage>
#include <QLabel>

namespace plat {

class DBImage : public QLabel {
    Q_OBJECT
  public:
    explicit DBImage(const QString &name, QWidget *parent = nullptr);

    void setDataSource(db::Table *table, const QString &field);
    db::Table *table() const { return m_link.table(); }
    QString fieldName() const { return m_link.fieldName(); }
    void setReadOnly(bool on) { m_link.setReadOnly(on); }

    QImage picture() const { return m_picture; } // null when the row has none
    // What the control holds, for telling whether it changed: a digest of the picture's bytes,
    // empty when it has none.
    QString heldValue() const { return m_impronta; }
    // Stores a picture file's bytes in the row (puts it in edit). False when the bytes are no
    // picture or the control is read-only; the row is then left alone.
    bool loadPicture(const QByteArray &bytes);
    void clearPicture();
    void refresh();

  protected:
    void resizeEvent(QResizeEvent *e) override;

  private:
    void showPicture();
    FieldLink m_link;
    QImage m_picture;
    QString m_impronta;
};

} // namespace plat
