/**
 * Fixed-point text with exactly `decimals` digits, a half going away from zero, decided on
 * the exact stored value (so 2.5 gives "3", 0.125 gives "0.13", 1.005 gives "1.00").
 * `toFixed` rounds the exact binary value with ties to the larger magnitude, which is
 * precisely that rule.
 */
export function toDecimals(value: number, decimals: number): string {
  return value.toFixed(decimals);
}
