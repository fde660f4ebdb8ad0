#pragma once

// Texts compared with golden files kept beside the tests. With ZEST_UPDATE_GOLDEN=1 in the
// environment the file is written instead, so a wanted layout change is one run and a diff.

#include "FileBytes.h"

#include <QString>

#include <gtest/gtest.h>

inline void expectGolden(const QString &relativePath, const QString &actual)
{
    const QString path = QStringLiteral(ZEST_SOURCE_DIR "/tests/") + relativePath;
    if (qEnvironmentVariableIntValue("ZEST_UPDATE_GOLDEN") == 1) {
        writeAll(path, actual.toUtf8());
        return;
    }
    const QByteArray expected = readAll(path);
    ASSERT_FALSE(expected.isEmpty()) << "missing golden file " << path.toStdString();
    EXPECT_EQ(actual.toStdString(), QString::fromUtf8(expected).toStdString())
        << "differs from " << path.toStdString();
}
