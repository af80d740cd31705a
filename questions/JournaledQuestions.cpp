/*
 * Journals each message and message box as a message event, then lets the wrapped questions show
 * it.
 */
#include "JournaledQuestions.h"

namespace windrel {

namespace {

journal::Event MessageEvent(const std::string& text) {
  return {journal::Clock::now(), journal::EventKind::Message, text, 0};
}

}  // namespace

JournaledQuestions::JournaledQuestions(OperatorQuestions& questions, journal::JournalSink& journal)
    : questions_(questions), journal_(journal) {
  // Registers itself so the wrapped questions' own dialogs ask through it.
  questions_.AskNestedThrough(*this);
}

void JournaledQuestions::ShowMessage(const std::string& text) {
  // The event is posted before the dialog opens and blocks.
  journal_.Post(MessageEvent(text));
  questions_.ShowMessage(text);
}

void JournaledQuestions::MessageBox(const std::string& text, const std::string& title) {
  journal_.Post(MessageEvent(text));
  questions_.MessageBox(text, title);
}

}  // namespace windrel
