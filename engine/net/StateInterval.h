#pragma once
// How often object state travels, in ticks of the session, both ways: peers send what they
// hold the authority of, and the service forwards what changed, every this many ticks. A
// moving object goes out once for two of its writes, the relay gets half the datagrams, and
// remote peers draw between the states they get (PoseInterpolator).
namespace engine::net {

inline constexpr int kStateIntervalTicks = 2;

} // namespace engine::net
