#pragma once
#include "tarnel/modules/lang/Identifier.h"

#include <compare>
#include <cstdint>
#include <typeinfo>

namespace lang::event {

// What every processor knows of one event id.
struct EventRecord {
    uint32_t id = 0;
    Identifier name; // handle 0 for an unnamed event
    uint64_t listenerCount = 0; // handlers connected to this id on all processors
    Identifier signature; // the same for all events of one handler signature
};

// Takes the next event id; ids start at 1 and are never reused.
uint32_t nextEventId();
// The record of the id, made on first registration. Records live to the end of
// the process.
EventRecord* registerEvent(uint32_t _id, const char* _name, const char* _signature);

// A typed event: handlers of signature Sig (returning nothing) listen to it on an
// EventProcessor. Every Event object has its own id, even with the same name;
// copies share it.
template <class Sig>
class Event {
public:
    explicit Event(const char* _name = nullptr)
        : m_record(registerEvent(nextEventId(), _name, typeid(Event).name()))
    {
    }

    uint32_t getId() const { return m_record->id; }
    EventRecord* getRecord() const { return m_record; }
    const char* getName() const { return m_record->name.getText(); }

    bool operator==(const Event& _other) const { return getId() == _other.getId(); }
    std::strong_ordering operator<=>(const Event& _other) const { return getId() <=> _other.getId(); }

private:
    EventRecord* m_record;
};

} // namespace lang::event
