#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// One request of the key server's API, as the command it runs: the command line's words for the
// same operation, so that both answer alike.
struct ApiCall
{
    // Most actions are one command; two are a card's stay changed in steps on the card the guest
    // holds, each step one of the command line's commands (DeskWorker).
    enum class Script
    {
        Command,
        ModifyStay, // read the guest card, write a duplicate with the new check-out
        MoveRooms,  // read the guest card, clear it (freeing its rooms), write a new key for the new rooms
    };
    Script script = Script::Command;
    // The action as the path names it ("keys/new").
    QString action;
    // The encoder whose worker runs it; empty for the actions that touch no card.
    QString encoder;
    // The command's words; for a script, the options the request gave its last step.
    QStringList arguments;
    // The action works on the card on the encoder: it waits for one first.
    bool needsCard = false;
    // The wait the request asked for; none for the server's longest.
    std::optional<int> waitSeconds;
    // A new key waits for another card than the one its encoder wrote last, unless the request asks
    // for the card on the encoder to be written over.
    bool newKey = false;
    bool overwrite = false;
};

// The actions the API knows, as their paths below /api/v1/.
QStringList apiActions();

// The call for a request body (a JSON object) to an action. Malformed JSON, another type than a
// member takes, a member the action does not take or a missing one: nothing, and the reason.
std::optional<ApiCall> parseApiCall(const QString& action, const QByteArray& body, QString* error);
