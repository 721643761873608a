#pragma once

// A seed for the stand-in service: one account ("big@velmora.local",
// password "big") in one team ("30") of many tasks, none of which has a
// description on the service.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace LargeTeam {

inline QByteArray seed(int taskCount)
{
    QJsonArray tasks;
    for (int i = 0; i < taskCount; ++i)
        tasks.append(QJsonObject{{"id", QString::number(10000 + i)},
                                 {"teams", QJsonArray{"30"}},
                                 {"title", QStringLiteral("Задача %1").arg(i)},
                                 {"deadline", "+3d 18:00:00"},
                                 {"block", "0"},
                                 {"last_comment", "-1d 09:15:00"},
                                 {"importance", 1}});
    return QJsonDocument(QJsonObject{{"accounts", QJsonArray{QJsonObject{{"email", "big@velmora.local"},
                                                                         {"password", "big"},
                                                                         {"teams", QJsonArray{"30"}}}}},
                                     {"teams", QJsonArray{QJsonObject{{"id", "30"}, {"name", "Большая команда"}}}},
                                     {"tasks", tasks}})
        .toJson();
}

} // namespace LargeTeam
