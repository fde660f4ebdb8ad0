/*
 * Fills a row the caller already has, creating the picture and the title on `form` and only
 * placing the tools, which arrive ready made; the title label is returned so its text can change
 * later.
 */
#include "sales/editor/IntestazioneEditor.h"

#include "foundation/shared/FormParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

QLabel *IntestazioneEditor(QHBoxLayout *riga, QWidget *form, const QString &titolo,
                           std::initializer_list<QToolButton *> strumenti)
{
    QLabel *striscia = headerPicture(form);
    striscia->setScaledContents(true);
    striscia->setFixedSize(100, 40);
    riga->addWidget(striscia);
    QLabel *nome = titleLabel(titolo, form);
    nome->setObjectName(QStringLiteral("lname"));
    riga->addWidget(nome);
    riga->addStretch();
    for (QToolButton *b : strumenti)
        riga->addWidget(b);
    return nome;
}
