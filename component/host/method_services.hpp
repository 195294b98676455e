// The host's method execution services: the context a method body runs in, and
// the host's fixed-capacity character buffer for status and display strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/object.hpp"
#include "host/types.hpp"

// The host boundary is public even where the component hides its own symbols.
#pragma GCC visibility push(default)

namespace veltra::host {

class ICollection;

class IMethodString : public virtual IObject {
public:
    virtual void Size(std::int32_t capacity) = 0;
    virtual std::int32_t Size() = 0;
    virtual void Value(std::string_view text) = 0;
    virtual std::string Value() = 0;
    virtual std::uint8_t Item(std::int32_t index) = 0;
};

class IMethodContext : public virtual IObject {
public:
    virtual bool Aborted() = 0;
    virtual Ptr<IItemRefList> AbortMethods() = 0;
    virtual bool AddAbortMethod(std::string_view methodName) = 0;

    virtual std::int16_t IntValue(std::string_view variable) = 0;
    virtual std::int16_t IntegerValue(std::string_view variable) = 0;
    virtual std::int32_t LongValue(std::string_view variable) = 0;
    virtual double FloatValue(std::string_view variable) = 0;
    virtual bool AssignInt(std::string_view variable, std::int16_t value) = 0;
    virtual bool AssignLong(std::string_view variable, std::int32_t value) = 0;
    virtual bool AssignFloat(std::string_view variable, double value) = 0;
    virtual bool PutIntValue(std::string_view variable, std::int16_t value) = 0;
    virtual bool AssignVariable(std::string_view target, std::string_view source) = 0;
    virtual void SaveValues() = 0;

    virtual std::int32_t SendCommand(std::int32_t command) = 0;
    virtual std::int32_t SendCommandTrans(std::int32_t command, std::int32_t transaction) = 0;
    virtual std::int32_t Send(std::int32_t command, const Ptr<IMethodString>& status) = 0;
    virtual void DisplayResponseStatus(std::int32_t command, std::int32_t responseCode) = 0;
    virtual std::int32_t Acknowledge(std::string_view prompt, std::int16_t flags) = 0;
    virtual std::int32_t GetDeviceVariableValue(std::string_view prompt, std::int16_t flags,
                                                std::string_view variable) = 0;
    virtual std::string DictionaryString(std::string_view text) = 0;
    virtual void SetLocals(const Ptr<ICollection>& locals) = 0;

    virtual void SetReplyAction(std::int32_t action) = 0;
    virtual void SetReplyAction2(std::int32_t action) = 0;
    virtual void SetMaskedReplyAction(std::int32_t mask, std::int32_t action) = 0;
    virtual void SetMaskedReplyAction2(std::int32_t mask, std::int32_t action) = 0;
};

// The context's second interface; the bodies view the context through it and call nothing.
class IMethodContext2 : public virtual IObject {};

}  // namespace veltra::host

#pragma GCC visibility pop
