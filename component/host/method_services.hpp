// The host's method execution services: the context a method body runs in, and
// the host's fixed-capacity character buffer for status and display strings.
#pragma once

#include <cstdint>
#include <string>

#include "host/object.hpp"
#include "host/types.hpp"

// The host boundary is public even where the component hides its own symbols.
#pragma GCC visibility push(default)

namespace veltra::host {

class ICollection;

class IMethodString : public virtual IObject {
public:
    static constexpr ClassId kClassId = ClassId::MethodString;
    virtual void Size(std::int32_t capacity) = 0;
    virtual std::int32_t Size() = 0;
    virtual void Value(const std::string& text) = 0;
    virtual std::string Value() = 0;
    virtual std::uint8_t Item(std::int32_t index) = 0;
};

class IMethodContext : public virtual IObject {
public:
    virtual bool Aborted() = 0;
    virtual Ptr<IItemRefList> AbortMethods() = 0;
    virtual bool AddAbortMethod(const std::string& methodName) = 0;

    virtual std::int16_t IntValue(const std::string& variable) = 0;
    virtual std::int16_t IntegerValue(const std::string& variable) = 0;
    virtual std::int32_t LongValue(const std::string& variable) = 0;
    virtual double FloatValue(const std::string& variable) = 0;
    virtual bool AssignInt(const std::string& variable, std::int16_t value) = 0;
    virtual bool AssignLong(const std::string& variable, std::int32_t value) = 0;
    virtual bool AssignFloat(const std::string& variable, double value) = 0;
    virtual bool PutIntValue(const std::string& variable, std::int16_t value) = 0;
    virtual bool AssignVariable(const std::string& target, const std::string& source) = 0;
    virtual void SaveValues() = 0;

    virtual std::int32_t SendCommand(std::int32_t command) = 0;
    virtual std::int32_t SendCommandTrans(std::int32_t command, std::int32_t transaction) = 0;
    virtual std::int32_t Send(std::int32_t command, const Ptr<IMethodString>& status) = 0;
    virtual void DisplayResponseStatus(std::int32_t command, std::int32_t responseCode) = 0;
    virtual std::int32_t Acknowledge(const std::string& prompt, std::int16_t flags) = 0;
    virtual std::int32_t GetDeviceVariableValue(const std::string& prompt, std::int16_t flags,
                                                const std::string& variable) = 0;
    virtual std::string DictionaryString(const std::string& text) = 0;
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
