/*
 * Checks hashPassword and verifyPassword together. Each stored value starts with the argon2id form
 * and names its cost, and it verifies only the password it was made from. Two hashes of one
 * password differ, and stored text that is not a whole hash of that form matches no typed
 * password, not even the same text.
 */
#include "core/db/PasswordHash.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(PasswordHash, TheRightPasswordVerifiesAndNoOtherDoes)
{
    // The empty password and one with non-ASCII letters and spaces are cases too, so any QString
    // must hash and verify.
    const QStringList passwords = {u"s3cret-Pass"_s, u""_s, u"密码 with spaces"_s};
    for (const QString& password : passwords) {
        SCOPED_TRACE(password.toStdString());
        const QString stored = hashPassword(password);
        EXPECT_TRUE(stored.startsWith(u"$argon2id$"_s));
        // Skipped for the empty password, since every string contains the empty string.
        if (!password.isEmpty()) {
            EXPECT_FALSE(stored.contains(password));
        }
        EXPECT_TRUE(verifyPassword(stored, password));
        EXPECT_FALSE(verifyPassword(stored, password + u"x"_s));
        // "s3cret-Pass" is tried as "S3CRET-PASS", so case counts. The empty password upper-cases
        // to itself, which would verify, so "other" is tried instead.
        EXPECT_FALSE(
            verifyPassword(stored, password.toUpper() == password ? u"other"_s : password.toUpper()));
    }
}

TEST(PasswordHash, EachHashHasItsOwnSalt)
{
    const QString first = hashPassword(u"same"_s);
    const QString second = hashPassword(u"same"_s);
    // Both differ yet both verify, so each hash carries its own salt for verifyPassword to reuse.
    EXPECT_NE(first, second);
    EXPECT_TRUE(verifyPassword(first, u"same"_s));
    EXPECT_TRUE(verifyPassword(second, u"same"_s));
}

TEST(PasswordHash, WhatIsStoredMustBeAHashToMatch)
{
    const QString valid = hashPassword(u"pw"_s);
    // valid.mid(10) drops the ten characters of "$argon2id$", so the argon2i case keeps a real
    // hash's parameters, salt and digest under another prefix; the last case appends 200
    // characters to a valid hash.
    const struct
    {
        const char* why;
        QString stored;
        QString typed;
    } cases[] = {
        {"a password stored as typed", u"pw"_s, u"pw"_s},
        {"nothing stored, nothing typed", u""_s, u""_s},
        {"a damaged hash", valid.left(valid.size() - 4), u"pw"_s},
        {"another algorithm's form", u"$argon2i$"_s + valid.mid(10), u"pw"_s},
        {"far too long", valid + QString(200, u'a'), u"pw"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(verifyPassword(c.stored, c.typed));
    }
}

TEST(PasswordHash, EachCostIsNamedInTheHashAndCheckedAtIt)
{
    const struct
    {
        PasswordCost cost;
        QString form;
    } cases[] = {
        {PasswordCost::Interactive, u"$argon2id$v=19$m=65536,t=2,p=1$"_s},
        {PasswordCost::Minimum, u"$argon2id$v=19$m=8,t=1,p=1$"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form.toStdString());
        // The form checked names the cost in argon2's m, t and p fields, and verification reads
        // them back from the stored text alone.
        const QString stored = hashPassword(u"s3cret-Pass"_s, c.cost);
        EXPECT_TRUE(stored.startsWith(c.form)) << stored.toStdString();
        EXPECT_TRUE(verifyPassword(stored, u"s3cret-Pass"_s));
        EXPECT_FALSE(verifyPassword(stored, u"s3cret-pass"_s));
    }
    // Unless less is asked for, a hash costs what slows a guesser down.
    EXPECT_TRUE(hashPassword(u"pw"_s).startsWith(cases[0].form));
}
