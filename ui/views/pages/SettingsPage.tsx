import { useId } from 'react';
import type { TemperatureUnit } from '../../state/settingsStore';
import { useSettings } from '../../state/storeHooks';
import { CRITICAL, PRIMARY, SAFE, WARNING } from '../format/colors';
import { platformWords } from '../format/platformWords';
import { FadeIn } from './parts/FadeIn';
import { PageTitle } from './parts/PageTitle';
import { AlertTimingCard } from './settings/AlertTimingCard';
import { HiddenSensorsCard } from './settings/HiddenSensorsCard';
import { SettingsCard } from './settings/SettingsCard';
import { SettingSlider } from './settings/SettingSlider';
import { SwitchRow } from './settings/SwitchRow';
import { ThemePicker } from './settings/ThemePicker';
import { ThresholdFields } from './settings/ThresholdFields';

const UNITS: readonly { unit: TemperatureUnit; label: string }[] = [
  { unit: 'C', label: 'Celsius (°C)' },
  { unit: 'F', label: 'Fahrenheit (°F)' },
];

/** Every preference, each written through its store action the moment it changes. */
export function SettingsPage() {
  const settings = useSettings((state) => state);
  const words = platformWords();
  const unitId = useId();

  return (
    <FadeIn className="page-stack settings-page" rise={15} duration={0.3}>
      <PageTitle
        title="Settings & Configuration"
        subtitle="Adjust application behavior, alerting limits and theme styling"
      />

      <div className="settings-grid">
        <SettingsCard title="📊 Hardware Monitoring" color={PRIMARY}>
          <SettingSlider
            label="Sensor Polling Interval"
            value={settings.pollingInterval}
            min={1}
            max={30}
            step={1}
            onChange={settings.updatePollingInterval}
            color={PRIMARY}
            hint="Low interval updates faster but uses slightly more CPU resources."
            emphasis="prominent"
          />
          <div className="settings-block settings-unit">
            <span id={unitId} className="settings-label">
              Temperature Unit
            </span>
            <div className="unit-switch" role="group" aria-labelledby={unitId}>
              {UNITS.map(({ unit, label }) => (
                <button
                  key={unit}
                  type="button"
                  className="unit-option"
                  aria-pressed={settings.temperatureUnit === unit}
                  onClick={() => settings.setTemperatureUnit(unit)}
                >
                  {label}
                </button>
              ))}
            </div>
          </div>
        </SettingsCard>

        <SettingsCard title="🚨 Global Thermal Thresholds" color={CRITICAL}>
          <ThresholdFields />
        </SettingsCard>

        <SettingsCard title="🖥 Desktop Application Settings" color={SAFE}>
          <SwitchRow
            title="Launch on Startup"
            description={words.launchOnStartup}
            checked={settings.startWithWindows}
            onChange={settings.setStartWithWindows}
            color={SAFE}
          />
          <SwitchRow
            title="Minimize to System Tray"
            description="Close action keeps app running in system tray."
            checked={settings.minimizeToTray}
            onChange={settings.setMinimizeToTray}
            color={SAFE}
          />
          <hr className="settings-rule" />
          <SwitchRow
            title="Demo Mode (Simulated Data)"
            description="Use simulated telemetry if hardware lacks sensors."
            checked={settings.demoMode}
            onChange={settings.setDemoMode}
            color={SAFE}
          />
          <p className="settings-note">
            <span aria-hidden="true">ℹ</span>
            These desktop integrations only work when Calidra runs in its native desktop window.
          </p>
        </SettingsCard>

        <SettingsCard title="🔔 System Notifications" color={WARNING}>
          <SwitchRow
            title="Enable Desktop Notifications"
            description={words.notifications}
            checked={settings.notifications.enabled}
            onChange={(enabled) => settings.updateNotifications({ enabled })}
            color={WARNING}
          />
          <SettingSlider
            label="Notification Cooldown"
            value={settings.notifications.cooldownSeconds}
            min={60}
            max={600}
            step={30}
            onChange={(cooldownSeconds) => settings.updateNotifications({ cooldownSeconds })}
            color={WARNING}
            hint="Prevents duplicate alerts from firing within a short period of time."
            emphasis="quiet"
            className="settings-cooldown"
          />
        </SettingsCard>

        <AlertTimingCard />
      </div>

      <HiddenSensorsCard />

      <SettingsCard title="🎨 Theme Customization" color="rgba(255, 255, 255, 0.5)">
        <ThemePicker />
        <SwitchRow
          title="Reduce motion"
          description="Turn off decorative animation: pulses, fades and gliding values."
          checked={settings.reduceMotion}
          onChange={settings.setReduceMotion}
          color={PRIMARY}
        />
      </SettingsCard>
    </FadeIn>
  );
}
