/*
 * Holds a snapshot of the machine that can be copied between threads as a plain value. A new state
 * is disconnected and idle. The status record and the three flags change together through
 * setMachineState(), while the port and process states are set separately.
 */
#pragma once

#include "machine/serialManager.h"

#include <QMetaType>

// The machine's state as the worker sees it, copied to the GUI thread every
// cycle.
class VandroMachineState
{
public:
    enum Port { Connected = 0, Disconnected = 1 };
    enum Process { Idle = 0, Processing = 1, Maintenance = 3 };

    VandroMachineState() = default;

    bool isConnect() const { return portState == Connected; }
    bool isChillerOff() const { return chillerOff; }
    bool isDoorOpen() const { return doorOpen; }
    bool isLimitHit() const { return limitHit; }
    // Depends on the chiller alone: an open door or a hit limit leaves it true.
    bool isSafety() const { return !chillerOff; }

    Process getProcessState() const { return processState; }
    void setProcessState(Process state) { processState = state; }
    Port getPortState() const { return portState; }
    void setPortState(Port state) { portState = state; }
    SerialManager::Status getStatus() const { return status; }
    void setMachineState(const SerialManager::Status &record);

private:
    bool doorOpen = false;
    bool chillerOff = false;
    bool limitHit = false;
    SerialManager::Status status;
    Port portState = Disconnected;
    Process processState = Idle;
};

// Lets the state travel in a QVariant.
Q_DECLARE_METATYPE(VandroMachineState)
