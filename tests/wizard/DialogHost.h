#pragma once
// A scripted wizard whose login, continue question and advanced options are
// the real dialogs, so that the engine reaches them as it does in the program.
#include "Advanced.h"
#include "Login.h"
#include "Message.h"
#include "fixtures/FakeHost.h"

#include <QWidget>
#include <gtest/gtest.h>

// A control of a form by its name.
template <typename T>
T* Child(QWidget* form, const char* name) {
  T* child = form->findChild<T*>(QString::fromLatin1(name));
  if (!child) ADD_FAILURE() << "no control " << name;
  return child;
}

class DialogHost : public FakeHost {
public:
  bool ExecuteLogin(QString& server, QString& user, QString& password) override {
    ++loginCalls;
    return FLogin->Execute(server, user, password);
  }
  int AskContinue(const QString& message) override {
    questions.push_back({message, lastErrorDetail});
    if (!questionsExpected) {
      ADD_FAILURE() << "unexpected question: " << message.toStdString();
      return 7;
    }
    return FMessage->Ask(message);
  }
  // Off where a test expects no question: one would wait for an answer forever.
  bool questionsExpected = true;
  const TAdvancedFlags& Advanced() const override { return *FAdvanced; }
};
