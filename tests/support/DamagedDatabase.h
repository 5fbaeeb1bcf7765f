#pragma once

#include "core/db/Database.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

// Damages the first page of a table in a SQLite file that no connection is writing to: its page header
// is overwritten, as a failing disk or a copy cut short leaves it. The file still opens, and every
// statement that does not read that table still answers.
inline void damageTablePage(const QString& path, const QString& table)
{
    qint64 offset = 0;
    {
        QString error;
        const std::unique_ptr<Database> db = Database::open(path, &error);
        ASSERT_TRUE(db) << error.toStdString();
        const qint64 root =
            db->scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name=?"), {table})
                .toLongLong();
        ASSERT_GT(root, 1) << table.toStdString();
        offset = (root - 1) * db->scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        // Every page back in the file, so that the damage is what the next reader finds.
        db->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    ASSERT_LE(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(QByteArray(12, '\xff')), 12);
}
