#pragma once
// Finishing steps shared by effects and music on buffers of samples (interleaved when there are channels).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Engine::Synth::SampleBuffer {

/// The largest magnitude.
double Peak(std::span<const double> samples);
/// Scales so the peak becomes `level` (nothing happens to silence).
void Normalise(std::span<double> samples, double level);
/// Removes a constant offset (a 20 Hz high pass), per channel of `channels` interleaved.
void BlockDc(std::span<double> samples, int channels, double sampleRate);
/// The frames up to the last one louder than `floor` times the peak, then faded out over `fadeSeconds`.
void TrimSilence(std::vector<double>& samples, double floor, double fadeSeconds, double sampleRate);
/// 16-bit PCM, full scale at 1.0 (beyond it clamped; normalised sounds never are).
std::vector<int16_t> ToPcm16(std::span<const double> samples);

}  // namespace Engine::Synth::SampleBuffer
